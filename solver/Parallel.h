#pragma once
// Splits a loop over a long segment between the threads a workspace may
// use. Only the first splits of a large solve get more than one: later
// passes spread whole segments over the threads instead.
#include <algorithm>
#include <cstdint>

#include "solver/Threads.h"
#include "solver/Workspace.h"

extern int32_t ParallelLoopMin;  // loops shorter than this stay on one thread; tests lower it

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
