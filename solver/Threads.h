#pragma once
// Starting threads without the program's end on a failed start: the
// solver's passes, its parallel loops and the route improver all start
// theirs here, and read the thread count a run asked for here.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "solver/Core.h"

// Tests: when set and it returns true, a thread start fails as a refused
// one does (std::system_error), so that the fallback can be checked.
inline bool (*RefuseThreadStart)() = nullptr;

// The threads a run uses when `requested` were asked for: that many, or
// for 0 (or less) one per core, at most 64.
inline int32_t ThreadsFor(int32_t requested) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(std::min(cores, 64u));
}

// True while a job whose thread could not be made runs on the caller's
// thread, before job 0: such a job must not wait for the other jobs.
inline thread_local bool InPlaceOfThread = false;

// Runs job(t) for every t in [0, count): jobs 1.. on helper threads where
// they can be made, then on the caller's thread the jobs whose thread could
// not be made, then job 0. Every thread is joined before anything is thrown,
// and the first exception (in job order) is rethrown on the caller: a throw
// that left a joinable std::thread behind would end the program.
template <typename Job>
void RunOnThreads(int32_t count, Job job) {
  std::vector<std::exception_ptr> errors(count);
  std::vector<std::thread> helpers;
  int32_t made = 1;
  try {
    helpers.reserve(count > 0 ? count - 1 : 0);
    for (; made < count; ++made) {
      if (RefuseThreadStart && RefuseThreadStart())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "thread start refused");
      helpers.emplace_back([&job, &errors, made] {
        try {
          UseExtendedPrecision();
          job(made);
        } catch (...) {
          errors[made] = std::current_exception();
        }
      });
    }
  } catch (const std::system_error&) {
    // No more threads to be had: this thread does the jobs left over.
  } catch (const std::bad_alloc&) {
  }
  // Job 0 last: a caller may give it the waiting (progress, say) while the
  // other jobs work, so the work of threads not made must come before it.
  int32_t current = 0;
  const bool outer = InPlaceOfThread;  // job 0 runs as its caller does
  try {
    for (int32_t t = made; t < count; ++t) {
      current = t;
      InPlaceOfThread = true;
      job(t);
      InPlaceOfThread = outer;
    }
    current = 0;
    if (count > 0) job(0);
  } catch (...) {
    InPlaceOfThread = outer;
    errors[current] = std::current_exception();
  }
  for (std::thread& h : helpers) h.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}
