// The solve driver: the first split, then passes over the gaps of the last
// pass until one splits nothing. The segments of a pass are disjoint and a
// split never moves its end nodes, so a pass may hand its segments to
// several threads; the boundary list is still built in segment order.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

#include "solver/Parallel.h"
#include "solver/SearchShare.h"
#include "solver/Workspace.h"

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

// Route positions that lie in no segment a later pass will split: those
// outside every segment of the list longer than K.
int64_t Settled(const inar& boundaries, int32_t k) {
  int64_t open = 0;
  for (std::size_t g = 0; g + 1 < boundaries.size(); g += k)
    for (int32_t b = 1; b < k; ++b) {
      const int64_t inner = boundaries[g + b + 1] - boundaries[g + b] - 1;
      if (inner + 2 > k) open += inner;
    }
  return NodeCount - open;
}

// One pass over the segments of `current`; returns the next boundary list.
inar RunPass(const inar& current, int32_t threads, std::vector<std::unique_ptr<OwnedWorkspace>>& pool) {
  const int32_t k = MainWorkspace().K;
  const std::size_t groups = (current.size() - 1) / k;
  const std::size_t segments = groups * (k - 1);
  const auto split = [&](SolverWorkspace& w, std::size_t i, PassSplits& out) {
    const std::size_t g = i / (k - 1), b = i % (k - 1) + 1;
    if (SplitSegment(w, current[g * k + b], current[g * k + b + 1])) {
      out.Segment.push_back(i);
      out.Positions.insert(out.Positions.end(), w.LeaderPos.begin(), w.LeaderPos.end());
    }
  };
  inar next{0};
  if (threads <= 1 || segments < ParallelPassMin) {
    // A lone segment may still use the threads inside its split.
    MainWorkspace().InnerThreads = threads;
    for (std::size_t i = 0; i < segments; ++i) {
      const std::size_t g = i / (k - 1), b = i % (k - 1) + 1;
      if (SplitSegment(MainWorkspace(), current[g * k + b], current[g * k + b + 1]))
        next.insert(next.end(), LeaderPos.begin(), LeaderPos.end());
    }
    return next;
  }

  MainWorkspace().InnerThreads = 1;
  std::vector<PassSplits> splits(threads);
  std::atomic<std::size_t> nextSegment{0};
  while (pool.size() < static_cast<std::size_t>(threads - 1)) {
    pool.push_back(std::make_unique<OwnedWorkspace>());
    pool.back()->Work.K = k;
  }
  // A thread out of segments joins the large searches still running.
  SearchPool searches;
  searches.Busy = threads;
  RunOnThreads(threads, [&](int32_t t) {
    SolverWorkspace& w = t == 0 ? MainWorkspace() : pool[t - 1]->Work;
    w.Search.Pool = &searches;
    try {
      for (std::size_t i; (i = nextSegment.fetch_add(1)) < segments;) split(w, i, splits[t]);
    } catch (...) {
      // The other threads stop at their next segment; the pass is lost anyway.
      nextSegment = segments;
      w.Search.Pool = nullptr;
      std::lock_guard<std::mutex> hold(searches.Lock);
      --searches.Busy;
      throw;
    }
    // Waiting for the others in place of a refused thread would wait for
    // job 0 itself.
    if (InPlaceOfThread) {
      w.Search.Pool = nullptr;
      std::lock_guard<std::mutex> hold(searches.Lock);
      --searches.Busy;
      searches.Changed.notify_all();
      return;
    }
    try {
      HelpSearches(searches, w);
    } catch (...) {
      w.Search.Pool = nullptr;
      throw;
    }
    w.Search.Pool = nullptr;
  });

  // Back into segment order. Each thread took its segments in rising
  // order, so merging the threads' lists is enough.
  std::size_t total = 0;
  for (const PassSplits& t : splits) total += t.Segment.size();
  next.reserve(1 + total * k);
  std::vector<std::size_t> at(threads, 0);
  for (std::size_t made = 0; made < total; ++made) {
    int32_t from = -1;
    for (int32_t t = 0; t < threads; ++t)
      if (at[t] < splits[t].Segment.size() &&
          (from < 0 || splits[t].Segment[at[t]] < splits[from].Segment[at[from]]))
        from = t;
    const auto first = splits[from].Positions.begin() + at[from] * k;
    next.insert(next.end(), first, first + k);
    ++at[from];
  }
  return next;
}

// RouteLength's total, the same sums in the same order, with the distances
// past the caller's stretch worked out on the other threads meanwhile: the
// nodes of a finished route lie all over memory, and fetching them is most
// of the cost. Without room for the distances, RouteLength alone.
Extended SolveLength(int32_t threads) {
  const int32_t edges = NodeCount - 1;
  if (threads <= 1 || edges < ParallelLoopMin) return RouteLength(Route);
  const int32_t own = edges / threads;
  std::unique_ptr<Extended[]> later(new (std::nothrow) Extended[edges - own]);
  if (!later) return RouteLength(Route);
  const int32_t* const route = Route.data();
  Extended total = 0;
  RunOnThreads(threads, [&](int32_t t) {
    const int32_t lo = static_cast<int32_t>(int64_t{edges} * t / threads);
    const int32_t hi = static_cast<int32_t>(int64_t{edges} * (t + 1) / threads);
    for (int32_t i = lo; i < hi; ++i) {
      if (i + 16 < hi) {
        const char* const ahead = reinterpret_cast<const char*>(&Nodes[route[i + 16]]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 2 * sizeof(Extended) - 1);
      }
      const Extended d = Distance(route[i], route[i + 1]);
      if (t == 0)
        total += d;
      else
        later[i - own] = d;
    }
  });
  for (int32_t i = 0; i < edges - own; ++i) total += later[i];
  return total;
}
}  // namespace

int32_t SolverThreadCount() { return ThreadsFor(SolverThreads); }

void SolveRoute() {
  // K is read here alone: every split of this solve takes it from its workspace.
  const int32_t k = GroupCount;
  UseExtendedPrecision();
  TotalDistance = 0;
  BestLength = 0;
  Route.resize(NodeCount);
  for (int32_t i = 0; i < NodeCount; ++i) Route[i] = i;
  StartCount = SolverHooks.ReadCounter();

  const int32_t threads = SolverThreadCount();
  std::vector<std::unique_ptr<OwnedWorkspace>> pool;
  MainWorkspace().InnerThreads = threads;
  MainWorkspace().K = k;
  if (NodeCount > 1) {
    inar current{0};
    if (SplitSegment(MainWorkspace(), 0, NodeCount - 1))
      current.insert(current.end(), LeaderPos.begin(), LeaderPos.end());
    ReleaseBuffers(MainWorkspace());
    for (int32_t pass = 1;; ++pass) {
      if (SolverHooks.ReportProgress) SolverHooks.ReportProgress(pass, Settled(current, k), NodeCount);
      if (current.size() == 1) break;
      inar next = RunPass(current, threads, pool);
      ReleaseBuffers(MainWorkspace());
      for (auto& owned : pool) ReleaseBuffers(owned->Work);
      current.swap(next);
    }
  }

  MainWorkspace().InnerThreads = 1;

  TotalDistance = SolveLength(threads);
  StopCount = SolverHooks.ReadCounter();
}

void SolveThread() {
  SolveError = nullptr;
  try {
    SolveRoute();
  } catch (const std::bad_alloc&) {
    // The route may hold leader marks (-1) half-way through a split, so
    // nothing of it is kept for the drawing; the buffers go back too.
    inar().swap(Route);
    ReleaseBuffers(MainWorkspace());
    MainWorkspace().InnerThreads = 1;
    TotalDistance = 0;
    StopCount = StartCount;
    SolveError = "Out of memory";
  }
  if (SolverHooks.ReportSolved) SolverHooks.ReportSolved();
}
