/*
 * Orders the nodes into an open route from node 0 to the last node by repeated splitting.
 * SolveRoute works level by level: SplitSegment picks GroupCount leaders in a stretch of Route,
 * orders them, deals the other nodes into the gaps between them and leaves the leaders' positions
 * in LeaderPos, which bound the stretches of the next level. Stretches of at most GroupCount nodes
 * go straight to SearchPath. The functions pass their data through the shared variables below, so
 * two solves cannot overlap, and GroupCount must be set before SolveRoute.
 */
#include "tests/oracle/PlainSolver.h"

#include <cstddef>

namespace oracle {
inar Route, Leaders, LeaderPos, Path;
Extended BestLength = 0, TotalDistance = 0;
inar* BestOut = nullptr;
int32_t TargetDepth = 0, GroupCount = 0;

// Each round takes the node whose nearest leader so far is farthest away. Picked positions hold -1
// in Route until SplitSegment rewrites the stretch.
void SelectLeaders(int32_t StartPos, int32_t EndPos, int32_t LeaderCount) {
  Leaders.resize(LeaderCount);
  Leaders[0] = Route[StartPos];
  Leaders[1] = Route[EndPos];  // stands in slot 1 while picking, moves to the end below
  int32_t i = 1;
  while (i < LeaderCount - 1) {
    Extended best = 0.0L;
    int32_t bestPos = -1;
    for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
      if (Route[p] == -1) continue;
      Extended m = ExtInfinity;
      for (int32_t l = 0; l <= i; ++l) {
        const Extended d = Distance(Route[p], Leaders[l]);
        if (d < m) m = d;
      }
      if (m > best) {
        best = m;
        bestPos = p;
      }
    }
    if (bestPos == -1) {
      // Every candidate sits on a leader (repeated points). Take the first
      // unmarked position so that exactly LeaderCount - 2 get marked.
      for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p)
        if (Route[p] != -1) {
          bestPos = p;
          break;
        }
    }
    ++i;
    Leaders[i] = Route[bestPos];
    Route[bestPos] = -1;
  }
  Leaders[1] = Leaders[LeaderCount - 1];
  Leaders[LeaderCount - 1] = Route[EndPos];
}

// Depth counts the nodes placed after Path[0], and Candidates holds LastIndex + 1 unplaced ones.
// The length tests are strict, so of equally short paths the first one tried stays.
void SearchPath(const inar& Candidates, int32_t Depth, Extended LengthSoFar, int32_t LastIndex,
                int32_t Offset) {
  if (Depth == TargetDepth) {
    const int32_t f = Candidates[0];
    const Extended total = LengthSoFar + (Distance(Path[Depth], f) + Distance(f, Path[TargetDepth + 2]));
    if (total < BestLength) {
      BestLength = total;
      inar& target = *BestOut;
      for (int32_t k = 1; k <= Depth; ++k) target[Offset + k] = Path[k];
      target[Offset + Depth + 1] = f;
    }
    return;
  }
  inar w(Candidates.begin(), Candidates.begin() + LastIndex);
  int32_t c = Candidates[LastIndex];
  // Puts each candidate in c once while w holds the rest: from {A, B, C}, c runs C, A, B with w =
  // {A, B}, {C, B}, {C, A}.
  for (int32_t s = 0; s <= LastIndex; ++s) {
    const int32_t from = Path[Depth];
    const Extended newLength = Distance(from, c) + LengthSoFar;
    if (newLength < BestLength) {
      bool crosses = false;
      for (int32_t j = 0; j < Depth && !crosses; ++j) crosses = EdgesCross(from, c, Path[j], Path[j + 1]);
      if (!crosses) {
        Path[Depth + 1] = c;
        SearchPath(w, Depth + 1, newLength, LastIndex - 1, Offset);
      }
    }
    if (s < LastIndex) {
      const int32_t t = w[s];
      w[s] = c;
      c = t;
    }
  }
}

namespace {
Extended AngleAtNodes(int32_t a, int32_t v, int32_t b) {
  return AngleAt(Nodes[a].X, Nodes[a].Y, Nodes[v].X, Nodes[v].Y, Nodes[b].X, Nodes[b].Y);
}

// Orders the free nodes between Path's two fixed ends into *target.
void RunSearch(const inar& free, inar& target, int32_t offset) {
  const int32_t n = static_cast<int32_t>(free.size()) + 2;
  Path.resize(n);
  BestLength = ExtInfinity;
  // With n = 6 four nodes are free: three are placed by recursion, and the fourth closes the path
  // at depth 3.
  TargetDepth = n - 3;
  BestOut = &target;
  SearchPath(free, 0, 0, n - 3, offset);
}
}  // namespace

bool SplitSegment(int32_t StartPos, int32_t EndPos) {
  const int32_t n = EndPos - StartPos + 1;
  const int32_t k = GroupCount;
  if (n < 4) return false;

  if (n <= k) {
    Path.resize(n);
    Path[0] = Route[StartPos];
    Path[n - 1] = Route[EndPos];
    const inar free(Route.begin() + StartPos + 1, Route.begin() + EndPos);
    RunSearch(free, Route, StartPos);
    return false;
  }

  SelectLeaders(StartPos, EndPos, k);
  // Three leaders leave a single one between the ends, so there is nothing to order.
  if (k > 3) {
    Path.resize(k);
    Path[0] = Leaders[0];
    Path[k - 1] = Leaders[k - 1];
    const inar free(Leaders.begin() + 1, Leaders.begin() + k - 1);
    RunSearch(free, Leaders, 0);
  }

  std::vector<inar> nearest(k);
  for (int32_t p = StartPos + 1; p <= EndPos - 1; ++p) {
    const int32_t v = Route[p];
    if (v == -1) continue;
    Extended best = ExtInfinity;
    int32_t bestIndex = -1;
    for (int32_t j = 0; j < k; ++j) {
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

  std::vector<inar> gaps(k - 1);
  gaps[0] = nearest[0];
  gaps[k - 2] = nearest[k - 1];
  for (int32_t j = 1; j <= k - 2; ++j) {
    for (const int32_t v : nearest[j]) {
      // The lower score of distance over angle wins: 2 / 2 = 1 on the left against 1.5 / 0.5 = 3
      // on the right puts v in gap j - 1. Equal scores go to gap j.
      const Extended left = Distance(v, Leaders[j - 1]) / AngleAtNodes(Leaders[j - 1], v, Leaders[j]);
      const Extended right = Distance(v, Leaders[j + 1]) / AngleAtNodes(Leaders[j], v, Leaders[j + 1]);
      gaps[right > left ? j - 1 : j].push_back(v);
    }
  }

  LeaderPos.resize(k);
  LeaderPos[0] = StartPos;
  LeaderPos[k - 1] = EndPos;
  int32_t pos = StartPos;
  // By now gaps and Leaders hold the whole stretch, so Route can be overwritten; this also removes
  // the -1 marks. pos ends at EndPos.
  for (int32_t g = 0; g <= k - 2; ++g) {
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

  const int32_t k = GroupCount;
  if (NodeCount > 1 && SplitSegment(0, NodeCount - 1)) {
    // Slot 0 is a filler, so positions count from 1. With k = 3, {0, 0, 4, 9} gives the stretches
    // 0..4 and 4..9, which share their border node.
    inar current{0};
    current.insert(current.end(), LeaderPos.begin(), LeaderPos.end());
    for (;;) {
      inar next{0};
      const std::size_t groups = (current.size() - 1) / k;
      for (std::size_t g = 0; g < groups; ++g)
        for (int32_t b = 1; b <= k - 1; ++b)
          if (SplitSegment(current[g * k + b], current[g * k + b + 1]))
            next.insert(next.end(), LeaderPos.begin(), LeaderPos.end());
      if (next.size() == 1) break;
      current.swap(next);
    }
  }

  for (int32_t i = 0; i + 1 < NodeCount; ++i) TotalDistance += Distance(Route[i], Route[i + 1]);
}

}  // namespace oracle
