// The segment split.
#include <algorithm>

#include "Parallel.h"
#include "Workspace.h"

namespace {
Extended AngleAtNodes(int32_t a, int32_t v, int32_t b) {
  return AngleAt(Nodes[a].X, Nodes[a].Y, Nodes[v].X, Nodes[v].Y, Nodes[b].X, Nodes[b].Y);
}

// The first leader at the smallest Distance from node v, or -1 when every
// distance is infinite. Squares decide, which is what Distance's sqrt keeps
// in order; only leaders whose square lies within rounding of the smallest
// one take the square root, since two squares can share a root.
int32_t NearestLeader(int32_t v, const int32_t* leaders, int32_t K) {
  const Extended vx = Nodes[v].X, vy = Nodes[v].Y;
  Extended squares[64];
  Extended least = ExtInfinity;
  int32_t first = -1;
  if (K > 64) {
    Extended best = ExtInfinity;
    for (int32_t j = 0; j < K; ++j) {
      const Extended d = Distance(v, leaders[j]);
      if (d < best) {
        best = d;
        first = j;
      }
    }
    return first;
  }
  for (int32_t j = 0; j < K; ++j) {
    const Extended dx = vx - Nodes[leaders[j]].X;
    const Extended dy = vy - Nodes[leaders[j]].Y;
    squares[j] = dx * dx + dy * dy;
    if (squares[j] < least) {
      least = squares[j];
      first = j;
    }
  }
  if (first <= 0) return first;
  const Extended root = ExtSqrt(least);
  const Extended window = least + least * 1e-15L;
  for (int32_t j = 0; j < first; ++j)
    if (squares[j] <= window && ExtSqrt(squares[j]) == root) return j;
  return first;
}

// Orders w.Free between Path's two fixed ends into *target.
void RunSearch(SolverWorkspace& w, inar& target, int32_t offset) {
  const int32_t n = static_cast<int32_t>(w.Free.size()) + 2;
  w.BestLength = ExtInfinity;
  w.TargetDepth = n - 3;
  w.BestOut = &target;
  SearchPathIn(w, w.Free.data(), 0, 0, n - 3, offset);
}
}  // namespace

bool SplitSegmentIn(SolverWorkspace& w, int32_t StartPos, int32_t EndPos) {
  const int32_t n = EndPos - StartPos + 1;
  const int32_t K = GroupCount;
  if (n < 4) return false;

  if (n <= K) {
    w.Path.resize(n);
    w.Path[0] = Route[StartPos];
    w.Path[n - 1] = Route[EndPos];
    w.Free.assign(Route.begin() + StartPos + 1, Route.begin() + EndPos);
    RunSearch(w, Route, StartPos);
    return false;
  }

  SelectLeadersIn(w, StartPos, EndPos, K);
  inar& leaders = w.Leaders;
  if (K > 3) {
    w.Path.resize(K);
    w.Path[0] = leaders[0];
    w.Path[K - 1] = leaders[K - 1];
    w.Free.assign(leaders.begin() + 1, leaders.begin() + K - 1);
    RunSearch(w, leaders, 0);
  }

  // Each inner node's nearest leader and, for an inner leader, the side of
  // the ratio rule depend on that node alone, so long segments work them
  // out in parallel; the lists are then built in route order.
  const int32_t inner = EndPos - StartPos - 1;
  std::vector<int32_t>& nearestOf = w.NearestOf;
  std::vector<char>& before = w.Before;
  nearestOf.resize(inner);
  before.resize(inner);
  ParallelFor(w, inner, [&](int32_t, int32_t lo, int32_t hi) {
    for (int32_t i = lo; i < hi; ++i) {
      const int32_t v = Route[StartPos + 1 + i];
      if (v == -1) {
        nearestOf[i] = -1;
        continue;
      }
      // Only infinite distances (coordinates near the top of the extended
      // range) leave no nearest leader; such a node stays with the first
      // leader rather than being lost.
      const int32_t j = std::max(NearestLeader(v, leaders.data(), K), 0);
      nearestOf[i] = j;
      if (j >= 1 && j <= K - 2) {
        const Extended left = Distance(v, leaders[j - 1]) / AngleAtNodes(leaders[j - 1], v, leaders[j]);
        const Extended right = Distance(v, leaders[j + 1]) / AngleAtNodes(leaders[j], v, leaders[j + 1]);
        before[i] = right > left;  // NaN on either side: after
      }
    }
  });

  // Gap 0 takes the nodes nearest the first leader, gap K-2 those nearest
  // the last; the nodes of inner leader j follow, in route order, into the
  // gap before or after it.
  std::vector<inar>& gaps = w.Gaps;
  gaps.resize(K - 1);
  for (inar& list : gaps) list.clear();
  for (int32_t i = 0; i < inner; ++i)
    if (nearestOf[i] == 0) gaps[0].push_back(Route[StartPos + 1 + i]);
  for (int32_t i = 0; i < inner; ++i)
    if (nearestOf[i] == K - 1) gaps[K - 2].push_back(Route[StartPos + 1 + i]);
  std::vector<inar>& nearest = w.Nearest;
  nearest.resize(K);
  for (inar& list : nearest) list.clear();
  for (int32_t i = 0; i < inner; ++i) {
    const int32_t j = nearestOf[i];
    if (j >= 1 && j <= K - 2) nearest[j].push_back(i);
  }
  for (int32_t j = 1; j <= K - 2; ++j)
    for (const int32_t i : nearest[j]) gaps[before[i] ? j - 1 : j].push_back(Route[StartPos + 1 + i]);

  w.LeaderPos.resize(K);
  w.LeaderPos[0] = StartPos;
  w.LeaderPos[K - 1] = EndPos;
  int32_t pos = StartPos;
  for (int32_t g = 0; g <= K - 2; ++g) {
    for (const int32_t v : gaps[g]) Route[++pos] = v;
    Route[++pos] = leaders[g + 1];
    w.LeaderPos[g + 1] = pos;
  }
  return true;
}

bool SplitSegment(int32_t StartPos, int32_t EndPos) { return SplitSegmentIn(MainWorkspace(), StartPos, EndPos); }
