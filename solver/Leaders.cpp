// Farthest-point leader selection.
#include "Parallel.h"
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
  const int32_t inner = EndPos - StartPos - 1;
  Extended* const mp = m.data() + 1;  // index i stands for position StartPos + 1 + i
  Extended* const sqp = square.data() + 1;
  const int32_t* const rp = route + StartPos + 1;
  ParallelFor(w, inner, [&](int32_t, int32_t lo, int32_t hi) {
    for (int32_t i = lo; i < hi; ++i) {
      if (rp[i] == -1) continue;
      Extended best = ExtInfinity, bestSquare = ExtInfinity;
      for (int32_t l = 0; l <= 1; ++l) {
        const Extended dx = Nodes[rp[i]].X - Nodes[leaders[l]].X;
        const Extended dy = Nodes[rp[i]].Y - Nodes[leaders[l]].Y;
        const Extended sq = dx * dx + dy * dy;
        const Extended d = ExtSqrt(sq);  // Distance(rp[i], leaders[l])
        if (d < best) {
          best = d;
          bestSquare = sq;
        }
      }
      mp[i] = best;
      sqp[i] = bestSquare;
    }
  });
  // Per chunk: its first largest minimum. The first chunk's wins a tie, as
  // the lowest position does in one scan.
  const int32_t chunks = ParallelChunks(w, inner);
  std::vector<Extended> chunkBest(chunks);
  std::vector<int32_t> chunkPos(chunks);
  int32_t i = 1;
  while (i < LeaderCount - 1) {
    const bool update = i > 1;
    const Extended nx = Nodes[leaders[i]].X, ny = Nodes[leaders[i]].Y;
    ParallelFor(w, inner, [&](int32_t chunk, int32_t lo, int32_t hi) {
      Extended best = 0.0L;
      int32_t bestIndex = -1;
      for (int32_t k = lo; k < hi; ++k) {
        if (rp[k] == -1) continue;
        if (update) {
          // A square no smaller than the kept one cannot have a smaller
          // root, so only the others pay for Distance's sqrt.
          const Extended dx = Nodes[rp[k]].X - nx;
          const Extended dy = Nodes[rp[k]].Y - ny;
          const Extended sq = dx * dx + dy * dy;
          if (sq < sqp[k]) {
            const Extended d = ExtSqrt(sq);
            sqp[k] = sq;
            if (d < mp[k]) mp[k] = d;
          }
        }
        if (mp[k] > best) {
          best = mp[k];
          bestIndex = k;
        }
      }
      chunkBest[chunk] = best;
      chunkPos[chunk] = bestIndex < 0 ? -1 : StartPos + 1 + bestIndex;
    });
    Extended best = 0.0L;
    int32_t bestPos = -1;
    for (int32_t c = 0; c < chunks; ++c)
      if (chunkBest[c] > best) {
        best = chunkBest[c];
        bestPos = chunkPos[c];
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
