// Leader selection and the exact non-crossing search.
#include "Unit1.h"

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

void SearchPath(const inar& Candidates, int32_t Depth, Extended LengthSoFar, int32_t LastIndex,
                int32_t Offset) {
  if (Depth == TargetDepth) {
    const int32_t f = Candidates[0];
    const Extended total =
        LengthSoFar + (Distance(Path[Depth], f) + Distance(f, Path[TargetDepth + 2]));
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
  for (int32_t s = 0; s <= LastIndex; ++s) {
    const int32_t from = Path[Depth];
    const Extended newLength = Distance(from, c) + LengthSoFar;
    if (newLength < BestLength) {
      bool crosses = false;
      for (int32_t j = 0; j < Depth && !crosses; ++j)
        crosses = EdgesCross(from, c, Path[j], Path[j + 1]);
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
