// The solve driver: the first split, then passes over the gaps of the last
// pass until one splits nothing. The segments of a pass are disjoint and a
// split never moves its end nodes, so a pass may hand its segments to
// several threads; the boundary list is still built in segment order.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>

#include "Parallel.h"
#include "Workspace.h"

namespace {
// A pass with fewer segments than this runs on the calling thread alone.
constexpr std::size_t ParallelPassMin = 2;

// One pass over the segments of `current`; returns the next boundary list.
inar RunPass(const inar& current, int32_t threads, std::vector<std::unique_ptr<OwnedWorkspace>>& pool) {
  const int32_t K = GroupCount;
  const std::size_t groups = (current.size() - 1) / K;
  const std::size_t segments = groups * (K - 1);
  std::vector<char> split(segments, 0);
  std::vector<int32_t> found;  // LeaderPos of every split segment, K entries each
  found.resize(segments * K);
  const auto segment = [&](SolverWorkspace& w, std::size_t i) {
    const std::size_t g = i / (K - 1), b = i % (K - 1) + 1;
    if (SplitSegmentIn(w, current[g * K + b], current[g * K + b + 1])) {
      split[i] = 1;
      std::copy(w.LeaderPos.begin(), w.LeaderPos.end(), found.begin() + i * K);
    }
  };
  if (threads <= 1 || segments < ParallelPassMin) {
    // A lone segment may still use the threads inside its split.
    MainWorkspace().InnerThreads = threads;
    for (std::size_t i = 0; i < segments; ++i) segment(MainWorkspace(), i);
  } else {
    MainWorkspace().InnerThreads = 1;
    std::atomic<std::size_t> nextSegment{0};
    const auto work = [&](SolverWorkspace& w) {
      UseExtendedPrecision();
      for (std::size_t i; (i = nextSegment.fetch_add(1)) < segments;) segment(w, i);
    };
    while (pool.size() < static_cast<std::size_t>(threads - 1)) pool.push_back(std::make_unique<OwnedWorkspace>());
    std::vector<std::thread> helpers;
    try {
      for (int32_t t = 0; t + 1 < threads; ++t) helpers.emplace_back(work, std::ref(pool[t]->Work));
    } catch (const std::system_error&) {
      // No more threads to be had: the ones made and this one share the pass.
    }
    work(MainWorkspace());
    for (std::thread& h : helpers) h.join();
  }
  inar next{0};
  for (std::size_t i = 0; i < segments; ++i)
    if (split[i]) next.insert(next.end(), found.begin() + i * K, found.begin() + (i + 1) * K);
  return next;
}
}  // namespace

int32_t SolverThreadCount() {
  if (SolverThreads > 0) return SolverThreads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(std::min(cores, 64u));
}

void SolveRoute() {
  UseExtendedPrecision();
  TotalDistance = 0;
  BestLength = 0;
  Route.resize(NodeCount);
  for (int32_t i = 0; i < NodeCount; ++i) Route[i] = i;
  StartCount = SolverHooks.ReadCounter();

  const int32_t threads = SolverThreadCount();
  std::vector<std::unique_ptr<OwnedWorkspace>> pool;
  MainWorkspace().InnerThreads = threads;
  if (NodeCount > 1 && SplitSegment(0, NodeCount - 1)) {
    inar current{0};
    current.insert(current.end(), LeaderPos.begin(), LeaderPos.end());
    for (;;) {
      inar next = RunPass(current, threads, pool);
      if (next.size() == 1) break;
      current.swap(next);
    }
  }

  MainWorkspace().InnerThreads = 1;

  for (int32_t i = 0; i + 1 < NodeCount; ++i) TotalDistance += Distance(Route[i], Route[i + 1]);
  StopCount = SolverHooks.ReadCounter();
}

void SolveThread() {
  SolveError = nullptr;
  try {
    SolveRoute();
  } catch (const std::bad_alloc&) {
    // The route may hold leader marks (-1) half-way through a split, so
    // nothing of it is kept for the drawing.
    Route.clear();
    Route.shrink_to_fit();
    TotalDistance = 0;
    StopCount = StartCount;
    SolveError = "Out of memory";
  }
  if (SolverHooks.ReportSolved) SolverHooks.ReportSolved();
}
