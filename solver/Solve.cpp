// The solve driver: the first split, then passes over the gaps of the last
// pass until one splits nothing. The segments of a pass are disjoint and a
// split never moves its end nodes, so a pass may hand its segments to
// several threads; the boundary list is still built in segment order.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>

#include "Parallel.h"
#include "Workspace.h"

std::vector<TNode> Nodes;
int32_t NodeCount = 0;

inar Route;
inar Leaders;
inar LeaderPos;
inar Path;
Extended BestLength = 0;
inar* BestOut = nullptr;
int32_t TargetDepth = 0;
int32_t GroupCount = 0;
Extended TotalDistance = 0;
int64_t StartCount = 0;
int64_t StopCount = 0;
int64_t CounterFrequency = 0;
int32_t SolverThreads = 0;
const char* SolveError = nullptr;
int32_t ParallelLoopMin = 100000;

namespace {
// Portable fallback; the Windows shell replaces it with QueryPerformanceCounter.
int64_t SteadyCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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

SolverPlatform SolverHooks = {SteadyCounter, nullptr};

SolverWorkspace& MainWorkspace() {
  static SolverWorkspace main(Leaders, LeaderPos, Path, BestLength, BestOut, TargetDepth);
  return main;
}

int32_t SolverThreadCount() {
  if (SolverThreads > 0) return SolverThreads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(std::min(cores, 64u));
}

Extended Distance(int32_t a, int32_t b) {
  const Extended dx = Nodes[a].X - Nodes[b].X;
  const Extended dy = Nodes[a].Y - Nodes[b].Y;
  return ExtSqrt(dx * dx + dy * dy);
}

Extended AngleAt(Extended AX, Extended AY, Extended VX, Extended VY, Extended BX, Extended BY) {
  const Extended ux = AX - VX, uy = AY - VY;
  const Extended wx = BX - VX, wy = BY - VY;
  const Extended c = (ux * wx + uy * wy) / ExtSqrt((ux * ux + uy * uy) * (wx * wx + wy * wy));
  return ExtAtan2(ExtSqrt(1 - c * c), c);
}

bool EdgesCross(int32_t A, int32_t B, int32_t P, int32_t Q) {
  const TNode &a = Nodes[A], &b = Nodes[B], &p = Nodes[P], &q = Nodes[Q];
  const Extended o1 = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
  const Extended o2 = (b.X - a.X) * (q.Y - a.Y) - (b.Y - a.Y) * (q.X - a.X);
  if (!(o1 * o2 < 0)) return false;
  const Extended o3 = (q.X - p.X) * (a.Y - p.Y) - (q.Y - p.Y) * (a.X - p.X);
  const Extended o4 = (q.X - p.X) * (b.Y - p.Y) - (q.Y - p.Y) * (b.X - p.X);
  return o3 * o4 < 0;
}

void ResetSolverState() {
  Route.clear();
  Leaders.clear();
  LeaderPos.clear();
  Path.clear();
  BestLength = 0;
  BestOut = nullptr;
  TargetDepth = 0;
  GroupCount = 0;
  TotalDistance = 0;
  StartCount = StopCount = 0;
  SolveError = nullptr;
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
