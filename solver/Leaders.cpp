// Farthest-point leader selection.
#include "Workspace.h"

// Each candidate keeps its nearest-leader distance from pick to pick and only
// measures the newest leader: the minimum is the same value the full rescan
// would find, so the picks are the same.
void SelectLeadersIn(SolverWorkspace& w, int32_t StartPos, int32_t EndPos, int32_t LeaderCount) {
  inar& leaders = w.Leaders;
  leaders.resize(LeaderCount);
  leaders[0] = Route[StartPos];
  leaders[1] = Route[EndPos];  // stands in slot 1 while picking, moves to the end below
  std::vector<Extended>& m = w.MinDist;
  std::vector<Extended>& square = w.MinSquare;  // a square whose root is m, exactly
  m.resize(EndPos - StartPos + 1);
  square.resize(EndPos - StartPos + 1);
  int32_t* route = Route.data();
  for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
    if (route[p] == -1) continue;
    Extended best = ExtInfinity, bestSquare = ExtInfinity;
    for (int32_t l = 0; l <= 1; ++l) {
      const Extended dx = Nodes[route[p]].X - Nodes[leaders[l]].X;
      const Extended dy = Nodes[route[p]].Y - Nodes[leaders[l]].Y;
      const Extended sq = dx * dx + dy * dy;
      const Extended d = ExtSqrt(sq);  // Distance(route[p], leaders[l])
      if (d < best) {
        best = d;
        bestSquare = sq;
      }
    }
    m[p - StartPos] = best;
    square[p - StartPos] = bestSquare;
  }
  int32_t i = 1;
  while (i < LeaderCount - 1) {
    if (i > 1) {
      // A square no smaller than the kept one cannot have a smaller root,
      // so only the others pay for Distance's sqrt.
      const Extended nx = Nodes[leaders[i]].X, ny = Nodes[leaders[i]].Y;
      for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
        if (route[p] == -1) continue;
        const Extended dx = Nodes[route[p]].X - nx;
        const Extended dy = Nodes[route[p]].Y - ny;
        const Extended sq = dx * dx + dy * dy;
        if (sq < square[p - StartPos]) {
          const Extended d = ExtSqrt(sq);
          square[p - StartPos] = sq;
          if (d < m[p - StartPos]) m[p - StartPos] = d;
        }
      }
    }
    Extended best = 0.0L;
    int32_t bestPos = -1;
    for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
      if (route[p] == -1) continue;
      if (m[p - StartPos] > best) {
        best = m[p - StartPos];
        bestPos = p;
      }
    }
    if (bestPos == -1) {
      // Every candidate sits on a leader (repeated points). Take the first
      // unmarked position so that exactly LeaderCount - 2 get marked.
      for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p)
        if (route[p] != -1) {
          bestPos = p;
          break;
        }
    }
    ++i;
    leaders[i] = route[bestPos];
    route[bestPos] = -1;
  }
  leaders[1] = leaders[LeaderCount - 1];
  leaders[LeaderCount - 1] = route[EndPos];
}

void SelectLeaders(int32_t StartPos, int32_t EndPos, int32_t LeaderCount) {
  SelectLeadersIn(MainWorkspace(), StartPos, EndPos, LeaderCount);
}
