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
#include <utility>

#include "Parallel.h"
#include "Workspace.h"

namespace {
// A pass with fewer segments than this runs on the calling thread alone.
constexpr std::size_t ParallelPassMin = 2;

// The splits one thread made in a pass: segment numbers, and K leader
// positions for each. Only splits take room, so a pass needs memory in
// proportion to the route, whatever K is.
struct PassSplits {
  std::vector<std::size_t> Segment;
  inar Positions;
};

// One pass over the segments of `current`; returns the next boundary list.
inar RunPass(const inar& current, int32_t threads, std::vector<std::unique_ptr<OwnedWorkspace>>& pool) {
  const int32_t K = GroupCount;
  const std::size_t groups = (current.size() - 1) / K;
  const std::size_t segments = groups * (K - 1);
  const auto segment = [&](SolverWorkspace& w, std::size_t i, PassSplits& out) {
    const std::size_t g = i / (K - 1), b = i % (K - 1) + 1;
    if (SplitSegmentIn(w, current[g * K + b], current[g * K + b + 1])) {
      out.Segment.push_back(i);
      out.Positions.insert(out.Positions.end(), w.LeaderPos.begin(), w.LeaderPos.end());
    }
  };
  inar next{0};
  if (threads <= 1 || segments < ParallelPassMin) {
    // A lone segment may still use the threads inside its split.
    MainWorkspace().InnerThreads = threads;
    PassSplits splits;
    for (std::size_t i = 0; i < segments; ++i) segment(MainWorkspace(), i, splits);
    next.insert(next.end(), splits.Positions.begin(), splits.Positions.end());
    return next;
  }

  MainWorkspace().InnerThreads = 1;
  std::vector<PassSplits> splits(threads);
  std::atomic<std::size_t> nextSegment{0};
  const auto work = [&](SolverWorkspace& w, PassSplits& out) {
    UseExtendedPrecision();
    for (std::size_t i; (i = nextSegment.fetch_add(1)) < segments;) segment(w, i, out);
  };
  while (pool.size() < static_cast<std::size_t>(threads - 1)) pool.push_back(std::make_unique<OwnedWorkspace>());
  std::vector<std::thread> helpers;
  try {
    for (int32_t t = 0; t + 1 < threads; ++t)
      helpers.emplace_back(work, std::ref(pool[t]->Work), std::ref(splits[t + 1]));
  } catch (const std::system_error&) {
    // No more threads to be had: the ones made and this one share the pass.
  }
  work(MainWorkspace(), splits[0]);
  for (std::thread& h : helpers) h.join();

  // Back into segment order: (segment, thread, index within that thread).
  std::vector<std::pair<std::size_t, std::pair<int32_t, std::size_t>>> order;
  for (int32_t t = 0; t < threads; ++t)
    for (std::size_t k = 0; k < splits[t].Segment.size(); ++k) order.push_back({splits[t].Segment[k], {t, k}});
  std::sort(order.begin(), order.end());
  for (const auto& entry : order) {
    const inar& positions = splits[entry.second.first].Positions;
    const auto from = positions.begin() + entry.second.second * K;
    next.insert(next.end(), from, from + K);
  }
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
