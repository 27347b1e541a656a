// The segment split and the solve driver.
#include <cstddef>

#include "Unit1.h"

namespace {
Extended AngleAtNodes(int32_t a, int32_t v, int32_t b) {
  return AngleAt(Nodes[a].X, Nodes[a].Y, Nodes[v].X, Nodes[v].Y, Nodes[b].X, Nodes[b].Y);
}

// Orders the free nodes between Path's two fixed ends into *target.
void RunSearch(const inar& free, inar& target, int32_t offset) {
  const int32_t n = static_cast<int32_t>(free.size()) + 2;
  Path.resize(n);
  BestLength = ExtInfinity;
  TargetDepth = n - 3;
  BestOut = &target;
  SearchPath(free, 0, 0, n - 3, offset);
}
}  // namespace

bool SplitSegment(int32_t StartPos, int32_t EndPos) {
  const int32_t n = EndPos - StartPos + 1;
  const int32_t K = GroupCount;
  if (n < 4) return false;

  if (n <= K) {
    Path.resize(n);
    Path[0] = Route[StartPos];
    Path[n - 1] = Route[EndPos];
    const inar free(Route.begin() + StartPos + 1, Route.begin() + EndPos);
    RunSearch(free, Route, StartPos);
    return false;
  }

  SelectLeaders(StartPos, EndPos, K);
  if (K > 3) {
    Path.resize(K);
    Path[0] = Leaders[0];
    Path[K - 1] = Leaders[K - 1];
    const inar free(Leaders.begin() + 1, Leaders.begin() + K - 1);
    RunSearch(free, Leaders, 0);
  }

  std::vector<inar> nearest(K);
  for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
    const int32_t v = Route[p];
    if (v == -1) continue;
    Extended best = ExtInfinity;
    int32_t bestIndex = -1;
    for (int32_t j = 0; j < K; ++j) {
      const Extended d = Distance(v, Leaders[j]);
      if (d < best) {
        best = d;
        bestIndex = j;
      }
    }
    // Only a NaN distance (overflowing coordinates) leaves bestIndex at -1;
    // such a node stays with the first leader rather than being lost.
    nearest[bestIndex < 0 ? 0 : bestIndex].push_back(v);
  }

  std::vector<inar> gaps(K - 1);
  gaps[0] = nearest[0];
  gaps[K - 2] = nearest[K - 1];
  for (int32_t j = 1; j <= K - 2; ++j) {
    for (const int32_t v : nearest[j]) {
      const Extended left = Distance(v, Leaders[j - 1]) / AngleAtNodes(Leaders[j - 1], v, Leaders[j]);
      const Extended right = Distance(v, Leaders[j + 1]) / AngleAtNodes(Leaders[j], v, Leaders[j + 1]);
      gaps[right > left ? j - 1 : j].push_back(v);
    }
  }

  LeaderPos.resize(K);
  LeaderPos[0] = StartPos;
  LeaderPos[K - 1] = EndPos;
  int32_t pos = StartPos;
  for (int32_t g = 0; g <= K - 2; ++g) {
    for (const int32_t v : gaps[g]) Route[++pos] = v;
    Route[++pos] = Leaders[g + 1];
    LeaderPos[g + 1] = pos;
  }
  return true;
}

void SolveRoute() {
  UseExtendedPrecision();
  TotalDistance = 0;
  BestLength = 0;
  Route.resize(NodeCount);
  for (int32_t i = 0; i < NodeCount; ++i) Route[i] = i;
  StartCount = SolverHooks.ReadCounter();

  const int32_t K = GroupCount;
  if (NodeCount > 1 && SplitSegment(0, NodeCount - 1)) {
    inar current{0};
    current.insert(current.end(), LeaderPos.begin(), LeaderPos.end());
    for (;;) {
      inar next{0};
      const std::size_t groups = (current.size() - 1) / K;
      for (std::size_t g = 0; g < groups; ++g)
        for (int32_t b = 1; b <= K - 1; ++b)
          if (SplitSegment(current[g * K + b], current[g * K + b + 1]))
            next.insert(next.end(), LeaderPos.begin(), LeaderPos.end());
      if (next.size() == 1) break;
      current.swap(next);
    }
  }

  for (int32_t i = 0; i + 1 < NodeCount; ++i) TotalDistance += Distance(Route[i], Route[i + 1]);
  StopCount = SolverHooks.ReadCounter();
}

void SolveThread() {
  SolveRoute();
  if (SolverHooks.ReportSolved) SolverHooks.ReportSolved();
}
