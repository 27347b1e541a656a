// Farthest-point leader selection.
#include <algorithm>
#include <cmath>

#include "solver/Parallel.h"
#include "solver/Workspace.h"

namespace {
// Coordinate magnitudes for which the double filter's error bound holds:
// squares stay far from double's overflow, and far enough above its
// underflow that the bound dominates what subnormal results lose.
constexpr Extended FilterHigh = 0x1p500L, FilterLow = 0x1p-400L;
// A chunk that collects more near-best candidates than this (repeated
// points) rescans its range once the pick's best is known.
constexpr std::size_t NearCap = 1024;
// Positions a block of the selection's scan holds: small enough to stay in
// the first-level cache between its two reads.
constexpr int32_t SelectBlock = 256;

// The extended square Distance takes the root of.
inline Extended ExactSquare(int32_t a, int32_t b) {
  const Extended dx = Nodes[a].X - Nodes[b].X;
  const Extended dy = Nodes[a].Y - Nodes[b].Y;
  return dx * dx + dy * dy;
}

// Every candidate sits on a leader (repeated points): the first unmarked
// position, so that exactly leaderCount - 2 get marked.
int32_t FirstUnmarked(int32_t startPos, int32_t endPos) {
  for (int32_t p = startPos + 1; p <= endPos - 1; ++p)
    if (Route[p] != -1) return p;
  return -1;
}

inline double Square(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1];
  return dx * dx + dy * dy;
}

// The incremental selection on extended values alone, for coordinates the
// filter does not cover.
void SelectExact(SolverWorkspace& w, int32_t startPos, int32_t endPos, int32_t leaderCount) {
  inar& leaders = w.Leaders;
  Buffer<Extended>& m = w.MinDist;
  Buffer<Extended>& square = w.MinSquare;  // a square whose root is m, exactly
  GrowTo(m, endPos - startPos + 1);
  GrowTo(square, endPos - startPos + 1);
  int32_t* route = Route.data();
  const int32_t inner = endPos - startPos - 1;
  Extended* const mp = m.data() + 1;  // index i stands for position startPos + 1 + i
  Extended* const sqp = square.data() + 1;
  const int32_t* const rp = route + startPos + 1;
  ParallelFor(w, inner, [&](int32_t, int32_t lo, int32_t hi) {
    for (int32_t i = lo; i < hi; ++i) {
      if (rp[i] == -1) continue;
      Extended best = ExtInfinity, bestSquare = ExtInfinity;
      for (int32_t l = 0; l <= 1; ++l) {
        const Extended sq = ExactSquare(rp[i], leaders[l]);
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
  const int32_t chunks = ParallelChunks(w, inner);
  std::vector<Extended> chunkBest(chunks);
  std::vector<int32_t> chunkPos(chunks);
  for (int32_t i = 1; i < leaderCount - 1;) {
    const bool update = i > 1;
    const int32_t newest = leaders[i];
    ParallelFor(w, inner, [&](int32_t chunk, int32_t lo, int32_t hi) {
      Extended best = 0.0L;
      int32_t bestIndex = -1;
      for (int32_t k = lo; k < hi; ++k) {
        if (rp[k] == -1) continue;
        if (update) {
          // A square no smaller than the kept one cannot have a smaller
          // root, so only the others pay for Distance's sqrt.
          const Extended sq = ExactSquare(rp[k], newest);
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
      chunkPos[chunk] = bestIndex < 0 ? -1 : startPos + 1 + bestIndex;
    });
    Extended best = 0.0L;
    int32_t bestPos = -1;
    for (int32_t c = 0; c < chunks; ++c)
      if (chunkBest[c] > best) {
        best = chunkBest[c];
        bestPos = chunkPos[c];
      }
    if (bestPos == -1) bestPos = FirstUnmarked(startPos, endPos);
    ++i;
    leaders[i] = route[bestPos];
    route[bestPos] = -1;
  }
}

// The same picks with a double copy of the segment read in route order:
// every candidate keeps its nearest-leader square in double, and only those
// whose double square is too close to the best one to call get their
// distance worked out in extended, exactly as Distance gives it.
void SelectFiltered(SolverWorkspace& w, int32_t startPos, int32_t endPos, int32_t leaderCount) {
  inar& leaders = w.Leaders;
  int32_t* route = Route.data();
  const int32_t inner = endPos - startPos - 1;
  GrowTo(w.Square, inner);
  double* const sq = w.Square.data();  // index i stands for position startPos + 1 + i
  const double* const xy = w.XY.data() + 2;
  const double* const first = w.XY.data();
  const double* const last = w.XY.data() + 2 * (endPos - startPos);
  const int32_t* const rp = route + startPos + 1;
  ParallelFor(w, inner, [&](int32_t, int32_t lo, int32_t hi) {
    for (int32_t k = lo; k < hi; ++k)
      sq[k] = rp[k] == -1 ? -HUGE_VAL : std::min(Square(xy + 2 * k, first), Square(xy + 2 * k, last));
  });
  // The winner's root is no smaller than any other's, so its extended
  // square is at least (1 - 2^-58) times the largest one; with each double
  // square within the slack of its extended one, the winner's double square
  // cannot lie below this threshold of the largest double square.
  const double slack2 = 2 * w.Slack;
  const auto threshold = [&](double top) { return top - slack2 - std::fabs(top) * RootTie; };

  const int32_t chunks = ParallelChunks(w, inner);
  std::vector<double> chunkTop(chunks);
  std::vector<std::vector<int32_t>> chunkNear(chunks);
  std::vector<char> chunkFull(chunks);
  std::vector<int32_t> picked(leaderCount);  // route positions of the leaders picked
  for (int32_t i = 1; i < leaderCount - 1;) {
    const bool update = i > 1;
    const double* const newest = update ? xy + 2 * (picked[i] - startPos - 1) : nullptr;
    // Blocks of the chunk: a tight pass updates the squares and finds the
    // block's largest, and only a block reaching the floor is read again
    // for its near candidates. What a chunk hands on is the same as
    // element by element: every position whose square reaches the chunk's
    // final floor, in route order (the floor only rises), or a rescan.
    ParallelFor(w, inner, [&](int32_t chunk, int32_t lo, int32_t hi) {
      std::vector<int32_t>& near = chunkNear[chunk];
      near.clear();
      double top = -HUGE_VAL, floor = -HUGE_VAL;
      bool full = false;
      for (int32_t from = lo; from < hi; from += SelectBlock) {
        const int32_t to = std::min(hi, from + SelectBlock);
        double most = -HUGE_VAL;
        if (update) {
          for (int32_t k = from; k < to; ++k) {
            // A leader's -HUGE_VAL stays: no square is smaller.
            const double v = std::min(sq[k], Square(xy + 2 * k, newest));
            sq[k] = v;
            most = std::max(most, v);
          }
        } else {
          for (int32_t k = from; k < to; ++k) most = std::max(most, sq[k]);
        }
        if (most == -HUGE_VAL) continue;  // leaders only
        if (most > top) {
          top = most;
          floor = threshold(top);
          std::size_t kept = 0;
          for (const int32_t j : near)
            if (sq[j] >= floor) near[kept++] = j;
          near.resize(kept);
        }
        if (full || most < floor) continue;
        for (int32_t k = from; k < to; ++k) {
          if (!(sq[k] >= floor) || sq[k] == -HUGE_VAL) continue;
          if (near.size() == NearCap) {
            full = true;
            near.clear();
            break;
          }
          near.push_back(k);
        }
      }
      chunkTop[chunk] = top;
      chunkFull[chunk] = full;
    });
    double top = -HUGE_VAL;
    for (int32_t c = 0; c < chunks; ++c) top = std::max(top, chunkTop[c]);
    const double floor = threshold(top);
    Extended best = 0.0L;
    int32_t bestIndex = -1;
    const auto consider = [&](int32_t k) {
      if (rp[k] == -1 || !(sq[k] >= floor)) return;
      Extended m = ExtInfinity;
      for (int32_t l = 0; l <= i; ++l) {
        const Extended d = ExtSqrt(ExactSquare(rp[k], leaders[l]));
        if (d < m) m = d;
      }
      if (m > best) {
        best = m;
        bestIndex = k;
      }
    };
    for (int32_t c = 0; c < chunks; ++c) {
      if (!chunkFull[c]) {
        for (const int32_t k : chunkNear[c]) consider(k);
        continue;
      }
      const int32_t lo = static_cast<int32_t>(int64_t{inner} * c / chunks);
      const int32_t hi = static_cast<int32_t>(int64_t{inner} * (c + 1) / chunks);
      for (int32_t k = lo; k < hi; ++k) consider(k);
    }
    const int32_t bestPos = bestIndex < 0 ? FirstUnmarked(startPos, endPos) : startPos + 1 + bestIndex;
    ++i;
    picked[i] = bestPos;
    leaders[i] = route[bestPos];
    route[bestPos] = -1;
    sq[bestPos - startPos - 1] = -HUGE_VAL;
  }
}
}  // namespace

void StreamSegment(SolverWorkspace& w, int32_t startPos, int32_t endPos) {
  const int32_t n = endPos - startPos + 1;
  GrowTo(w.XY, 2 * static_cast<size_t>(n));
  double* const xy = w.XY.data();
  const int32_t* const rp = Route.data() + startPos;
  const int32_t chunks = ParallelChunks(w, n);
  std::vector<Extended> chunkMax(chunks, 0.0L);
  std::vector<char> chunkBad(chunks, 0);
  ParallelFor(w, n, [&](int32_t chunk, int32_t lo, int32_t hi) {
    Extended most = 0.0L;
    bool bad = false;
    for (int32_t p = lo; p < hi; ++p) {
      const int32_t v = rp[p];
      // After the first split the route visits Nodes in no order the
      // hardware can guess; a node's X and Y may straddle two lines.
      if (p + 16 < hi && rp[p + 16] >= 0) {
        const char* const ahead = reinterpret_cast<const char*>(&Nodes[rp[p + 16]]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 2 * sizeof(Extended) - 1);
      }
      if (v == -1) {
        xy[2 * p] = xy[2 * p + 1] = 0;
        continue;
      }
      const Extended x = Nodes[v].X, y = Nodes[v].Y;
      const Extended ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
      if (!(ax <= FilterHigh && ay <= FilterHigh)) bad = true;
      most = std::max(most, std::max(ax, ay));
      xy[2 * p] = static_cast<double>(x);
      xy[2 * p + 1] = static_cast<double>(y);
    }
    chunkMax[chunk] = most;
    chunkBad[chunk] = bad;
  });
  Extended most = 0.0L;
  bool bad = false;
  for (int32_t c = 0; c < chunks; ++c) {
    most = std::max(most, chunkMax[c]);
    bad = bad || chunkBad[c];
  }
  // With M the largest magnitude and u = 2^-53, a double square differs
  // from the extended one by less than 57 u M^2: rounding each coordinate
  // to double (u M), the difference (2 u M), the two squares and their sum
  // (3 u 8 M^2), and the extended square's own rounding. The slack is eight
  // times that. All coordinates zero is exact.
  w.Filtered = !bad && (most == 0 || most >= FilterLow);
  const double m = static_cast<double>(most);
  w.Slack = m * m * 0x1p-44;
}

// Both ways keep each candidate's nearest-leader distance from pick to pick
// and only measure the newest leader: the minimum is the same value the
// full rescan would find, so the picks are the same.
void SelectLeaders(SolverWorkspace& w, int32_t startPos, int32_t endPos, int32_t leaderCount) {
  inar& leaders = w.Leaders;
  GrowTo(leaders, leaderCount);
  leaders[0] = Route[startPos];
  leaders[1] = Route[endPos];  // stands in slot 1 while picking, moves to the end below
  StreamSegment(w, startPos, endPos);
  if (w.Filtered)
    SelectFiltered(w, startPos, endPos, leaderCount);
  else
    SelectExact(w, startPos, endPos, leaderCount);
  leaders[1] = leaders[leaderCount - 1];
  leaders[leaderCount - 1] = Route[endPos];
}
