// The segment split.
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

  std::vector<inar>& nearest = w.Nearest;
  nearest.resize(K);
  for (inar& list : nearest) list.clear();
  for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
    const int32_t v = Route[p];
    if (v == -1) continue;
    const int32_t bestIndex = NearestLeader(v, leaders.data(), K);
    // Only infinite distances (coordinates near the top of the extended
    // range) leave bestIndex at -1; such a node stays with the first leader
    // rather than being lost.
    nearest[bestIndex < 0 ? 0 : bestIndex].push_back(v);
  }

  std::vector<inar>& gaps = w.Gaps;
  gaps.resize(K - 1);
  for (inar& list : gaps) list.clear();
  gaps[0] = nearest[0];
  gaps[K - 2] = nearest[K - 1];
  for (int32_t j = 1; j <= K - 2; ++j) {
    for (const int32_t v : nearest[j]) {
      const Extended left = Distance(v, leaders[j - 1]) / AngleAtNodes(leaders[j - 1], v, leaders[j]);
      const Extended right = Distance(v, leaders[j + 1]) / AngleAtNodes(leaders[j], v, leaders[j + 1]);
      gaps[right > left ? j - 1 : j].push_back(v);
    }
  }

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
