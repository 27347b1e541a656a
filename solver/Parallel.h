#pragma once
// Splits a loop over a long segment between the threads a workspace may
// use. Only the first splits of a large solve get more than one: later
// passes spread whole segments over the threads instead.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "solver/Workspace.h"

extern int32_t ParallelLoopMin;  // loops shorter than this stay on one thread; tests lower it

// Runs job(t) for every t in [0, count): job 0 on the caller's thread, the
// others on helper threads where they can be made and on the caller where
// not. Every thread is joined before anything is thrown, and the first
// exception (in job order) is rethrown on the caller: a throw that left a
// joinable std::thread behind would end the program.
template <typename Job>
void RunOnThreads(int32_t count, Job job) {
  std::vector<std::exception_ptr> errors(count);
  std::vector<std::thread> helpers;
  helpers.reserve(count > 0 ? count - 1 : 0);
  int32_t made = 1;
  try {
    for (; made < count; ++made)
      helpers.emplace_back([&job, &errors, made] {
        try {
          UseExtendedPrecision();
          job(made);
        } catch (...) {
          errors[made] = std::current_exception();
        }
      });
  } catch (const std::system_error&) {
    // No more threads to be had: this thread does the jobs left over.
  } catch (const std::bad_alloc&) {
  }
  try {
    job(0);
    for (int32_t t = made; t < count; ++t) job(t);
  } catch (...) {
    errors[0] = std::current_exception();
  }
  for (std::thread& h : helpers) h.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// How many chunks ParallelFor cuts a loop of count steps into.
inline int32_t ParallelChunks(const SolverWorkspace& w, int32_t count) {
  return count < ParallelLoopMin ? 1 : std::max(w.InnerThreads, 1);
}

// Runs body(chunk, lo, hi) over [0, count) in ParallelChunks contiguous
// chunks, one per thread; the caller's thread takes chunk 0.
template <typename Body>
void ParallelFor(const SolverWorkspace& w, int32_t count, Body body) {
  const int32_t threads = ParallelChunks(w, count);
  if (threads <= 1) {
    body(0, 0, count);
    return;
  }
  const auto chunk = [&](int32_t t) { return static_cast<int32_t>(int64_t{count} * t / threads); };
  RunOnThreads(threads, [&](int32_t t) { body(t, chunk(t), chunk(t + 1)); });
}
