// The segment split.
#include <algorithm>
#include <cmath>

#include "solver/Parallel.h"
#include "solver/SearchShare.h"
#include "solver/Workspace.h"

namespace {
// Largest K whose leaders the filtered nearest-leader search keeps on the stack.
constexpr int32_t MaxFilteredK = 64;
// Segments at least this long give back the selection's buffer before the
// split's own are made, which keeps the peak of the first splits down.
constexpr int32_t BigSegment = 1 << 16;

Extended AngleAtNodes(int32_t a, int32_t v, int32_t b) {
  return AngleAt(Nodes[a].X, Nodes[a].Y, Nodes[v].X, Nodes[v].Y, Nodes[b].X, Nodes[b].Y);
}

// The first leader at the smallest Distance from node v, or -1 when every
// distance is infinite. Squares decide, which is what Distance's sqrt keeps
// in order; only leaders whose square lies within rounding of the smallest
// one take the square root, since two squares can share a root.
int32_t NearestLeader(int32_t v, const int32_t* leaders, int32_t k) {
  const Extended vx = Nodes[v].X, vy = Nodes[v].Y;
  Extended squares[64];
  Extended least = ExtInfinity;
  int32_t first = -1;
  if (k > 64) {
    Extended best = ExtInfinity;
    for (int32_t j = 0; j < k; ++j) {
      const Extended d = Distance(v, leaders[j]);
      if (d < best) {
        best = d;
        first = j;
      }
    }
    return first;
  }
  for (int32_t j = 0; j < k; ++j) {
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

// The nearest leader as NearestLeader finds it, decided in double where the
// squares are further apart than rounding can move them (see
// StreamSegment for the slack); the rest go to the extended squares.
int32_t NearestFiltered(int32_t v, const double* p, const double* leaderXY, const int32_t* leaders, int32_t k,
                        double slack2) {
  double squares[MaxFilteredK];
  double least = HUGE_VAL;
  int32_t first = 0;
  for (int32_t j = 0; j < k; ++j) {
    const double dx = p[0] - leaderXY[2 * j], dy = p[1] - leaderXY[2 * j + 1];
    squares[j] = dx * dx + dy * dy;
    if (squares[j] < least) {
      least = squares[j];
      first = j;
    }
  }
  const double window = least + slack2 + least * RootTie;
  int32_t close = 0;
  for (int32_t j = 0; j < k; ++j) close += squares[j] <= window;
  if (close == 1) return first;
  Extended best = ExtInfinity;
  int32_t bestIndex = -1;
  for (int32_t j = 0; j < k; ++j)
    if (squares[j] <= window) {
      const Extended d = Distance(v, leaders[j]);
      if (d < best) {
        best = d;
        bestIndex = j;
      }
    }
  return bestIndex;
}

// atan on [0, 1] by the odd polynomial of Abramowitz and Stegun 4.4.49,
// error at most 2e-8 (1.4e-8 measured on a 2e7-step grid).
double AtanUnit(double x) {
  const double x2 = x * x;
  return x *
         (1 +
          x2 * (-0.3333314528 +
                x2 * (0.1999355085 +
                      x2 * (-0.1420889944 +
                            x2 * (0.1065626393 +
                                  x2 * (-0.0752896400 +
                                        x2 * (0.0429096138 + x2 * (-0.0161657367 + x2 * 0.0028662257))))))));
}

constexpr double Pi = 3.141592653589793;
// What the filter allows for AngleFrom's error: fifty times its polynomial's.
constexpr double AngleSlack = 1e-6;

// atan2(s, c) for s >= 0 within AngleSlack (plus a few u from the quotient
// and the sums), without libm's atan2, which cost a tenth of a large solve.
double AngleFrom(double s, double c) {
  const double ac = std::fabs(c);
  if (s == 0 && ac == 0) return 0;
  if (s <= ac) {
    const double t = AtanUnit(s / ac);
    return c > 0 ? t : Pi - t;
  }
  const double t = AtanUnit(ac / s);
  return c > 0 ? Pi / 2 - t : Pi / 2 + t;
}

// Whether the angle ratio of a node v nearest inner leader b sends it
// before b (1: right > left in SplitSegment) or after (0), decided in
// double, with a and c the leaders on either side; -1 when the double
// values are too close to call or too near a degenerate angle, and only the
// extended AngleAt can tell. e bounds the
// error of every double coordinate difference (4 u M, u = 2^-53, M the
// largest magnitude; doubled in the caller).
//
// A difference vector of length L off by e in each coordinate turns by at
// most asin(e sqrt 2 / L) < 2.2 e / L while L > 2^20 e. The double angle
// AngleFrom(|cross|, dot) is within AngleSlack plus a few u of the angle of
// its vectors (AngleSlack is added to both bounds below), and the
// extended AngleAt (acos through 1 - c^2) loses about 2^-63 / sin of the
// angle, both far inside the 1e-13 radian allowance for angles kept away
// from 0 and pi by 1e-3. Lengths are off by 1.5 e plus a few u relative.
// What is left (the double products and quotients here, the extended
// division) is covered by the 1e-12 relative margin.
int32_t BeforeFiltered(const double* p, const double* a, const double* b, const double* c, double e) {
  const double ax = a[0] - p[0], ay = a[1] - p[1];
  const double bx = b[0] - p[0], by = b[1] - p[1];
  const double cx = c[0] - p[0], cy = c[1] - p[1];
  const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  const double lc = std::sqrt(cx * cx + cy * cy);
  const double least = 0x1p20 * e;
  if (!(la > least && lb > least && lc > least)) return -1;
  const double t1 = AngleFrom(std::fabs(ax * by - ay * bx), ax * bx + ay * by);
  const double t2 = AngleFrom(std::fabs(bx * cy - by * cx), bx * cx + by * cy);
  // The edge is widened by AngleSlack so that the true angles keep 1e-3 away.
  constexpr double Edge = 1e-3 + AngleSlack;
  if (!(t1 >= Edge && t1 <= Pi - Edge && t2 >= Edge && t2 <= Pi - Edge)) return -1;
  const double e1 = 2.2 * e * (1 / la + 1 / lb) + 1e-13 + AngleSlack;
  const double e2 = 2.2 * e * (1 / lb + 1 / lc) + 1e-13 + AngleSlack;
  if (!(e1 < 0.5 * t1 && e2 < 0.5 * t2)) return -1;
  const double ea = 1.5 * e + la * 1e-14, ec = 1.5 * e + lc * 1e-14;
  // left = Distance(v, a) / angle(a, v, b), right = Distance(v, c) / angle(b, v, c).
  const double leftLo = (la - ea) / (t1 + e1), leftHi = (la + ea) / (t1 - e1);
  const double rightLo = (lc - ec) / (t2 + e2), rightHi = (lc + ec) / (t2 - e2);
  if (rightLo > leftHi * (1 + 1e-12)) return 1;
  if (rightHi < leftLo * (1 - 1e-12)) return 0;
  return -1;
}

// Orders w.Free between Path's two fixed ends into *target.
void RunSearch(SolverWorkspace& w, inar& target, int32_t offset) {
  const int32_t n = static_cast<int32_t>(w.Free.size()) + 2;
  w.BestLength = ExtInfinity;
  w.TargetDepth = n - 3;
  w.BestOut = &target;
  if (n - 2 >= ShareFrom && (w.Search.Pool || w.InnerThreads > 1))
    RunSharedSearch(w, target, offset);
  else
    SearchPath(w, w.Free.data(), 0, 0, n - 3, offset);
}
// Sends every inner node of Route[startPos..endPos] to its part of a gap:
// w.Bucket[i] for inner position i, -1 for a leader's position. Each node's
// gap and its place among the gap's two parts depend on that node alone,
// so long segments work them out in parallel.
void AssignGaps(SolverWorkspace& w, int32_t startPos, int32_t endPos) {
  const int32_t k = w.K;
  const inar& leaders = w.Leaders;
  const int32_t inner = endPos - startPos - 1;
  if (inner >= BigSegment) Buffer<double>().swap(w.Square);  // selection is over
  GrowTo(w.Bucket, inner);
  int32_t* const bucket = w.Bucket.data();
  const bool filtered = w.Filtered && k <= MaxFilteredK;
  double leaderXY[2 * MaxFilteredK];
  if (filtered)
    for (int32_t j = 0; j < k; ++j) {
      leaderXY[2 * j] = static_cast<double>(Nodes[leaders[j]].X);
      leaderXY[2 * j + 1] = static_cast<double>(Nodes[leaders[j]].Y);
    }
  const double slack2 = 2 * w.Slack;
  // Slack is M^2 2^-44 (StreamSegment): 8 u M, twice the bound BeforeFiltered needs.
  const double coordError = 8 * 0x1p-53 * std::sqrt(w.Slack) * 0x1p22 * (1 + 1e-12);
  const double* const xy = w.XY.data() + 2;
  const int32_t* const rp = Route.data() + startPos + 1;
  ParallelFor(w, inner, [&](int32_t, int32_t lo, int32_t hi) {
    for (int32_t i = lo; i < hi; ++i) {
      const int32_t v = rp[i];
      if (v == -1) {
        bucket[i] = -1;
        continue;
      }
      // The filtered path reads Nodes only for the rare close calls.
      if (!filtered && i + 16 < hi && rp[i + 16] >= 0) __builtin_prefetch(&Nodes[rp[i + 16]]);
      // Only infinite distances (coordinates near the top of the extended
      // range) leave no nearest leader; such a node stays with the first
      // leader rather than being lost.
      const int32_t j =
          std::max(filtered ? NearestFiltered(v, xy + 2 * i, leaderXY, leaders.data(), k, slack2)
                            : NearestLeader(v, leaders.data(), k),
                   0);
      if (j == 0) {
        bucket[i] = 0;
      } else if (j == k - 1) {
        bucket[i] = 2 * (k - 2);
      } else {
        int32_t before = filtered ? BeforeFiltered(xy + 2 * i, &leaderXY[2 * (j - 1)], &leaderXY[2 * j],
                                                   &leaderXY[2 * (j + 1)], coordError)
                                  : -1;
        if (before < 0) {
          const Extended left = Distance(v, leaders[j - 1]) / AngleAtNodes(leaders[j - 1], v, leaders[j]);
          const Extended right = Distance(v, leaders[j + 1]) / AngleAtNodes(leaders[j], v, leaders[j + 1]);
          before = right > left;  // NaN on either side: after
        }
        if (before)
          bucket[i] = 2 * (j - 1) + 1;
        else
          bucket[i] = j == k - 2 ? 2 * (k - 2) + 1 : 2 * j;
      }
    }
  });
}

// Rewrites Route[startPos..endPos] as leader, gap, leader, ..., keeping
// route order within each part, and sets w.LeaderPos.
//
// Gap g is part 2g then part 2g+1. Gap 0: the nodes nearest the first
// leader, then those of inner leader 1 sent before it. Gap g: those of
// leader g sent after it, then those of leader g+1 sent before it. The
// last gap: the nodes nearest the last leader, then those of leader K-2
// sent after it.
void RewriteGaps(SolverWorkspace& w, int32_t startPos, int32_t endPos) {
  const int32_t k = w.K;
  const int32_t inner = endPos - startPos - 1;
  const int32_t parts = 2 * (k - 1);
  const int32_t* const bucket = w.Bucket.data();
  const int32_t* const rp = Route.data() + startPos + 1;
  // A long segment's chunks count and place their own nodes, each part
  // taking the chunks' nodes in chunk order, which is route order.
  // at[c * stride + p]: chunk c's count in part p, then its next slot
  // there; the stride keeps the chunks' counters off each other's lines.
  const int32_t chunks = ParallelChunks(w, inner);
  const int32_t stride = (parts + 15) & ~15;
  std::vector<int32_t> at(static_cast<size_t>(chunks) * stride, 0);
  ParallelFor(w, inner, [&](int32_t c, int32_t lo, int32_t hi) {
    int32_t* const count = at.data() + static_cast<size_t>(c) * stride;
    for (int32_t i = lo; i < hi; ++i)
      if (bucket[i] >= 0) ++count[bucket[i]];
  });
  w.LeaderPos.resize(k);
  w.LeaderPos[0] = startPos;
  w.LeaderPos[k - 1] = endPos;
  int32_t slot = 0;  // index into the inner positions
  for (int32_t p = 0; p < parts; ++p) {
    for (int32_t c = 0; c < chunks; ++c) {
      const int32_t count = at[static_cast<size_t>(c) * stride + p];
      at[static_cast<size_t>(c) * stride + p] = slot;
      slot += count;
    }
    // Gap g is parts 2g and 2g + 1; inner leader g + 1 follows it.
    if (p % 2 == 1 && p / 2 < k - 2) w.LeaderPos[p / 2 + 1] = startPos + 1 + slot++;
  }
  GrowTo(w.Order, inner);
  int32_t* const order = w.Order.data();
  ParallelFor(w, inner, [&](int32_t c, int32_t lo, int32_t hi) {
    int32_t* const next = at.data() + static_cast<size_t>(c) * stride;
    for (int32_t i = lo; i < hi; ++i)
      if (bucket[i] >= 0) order[next[bucket[i]]++] = rp[i];
  });
  for (int32_t g = 1; g <= k - 2; ++g) order[w.LeaderPos[g] - startPos - 1] = w.Leaders[g];
  // Route[endPos] already holds the last leader and is the next segment's
  // first position, which another thread may be reading: it is not written.
  int32_t* const out = Route.data() + startPos + 1;
  ParallelFor(w, inner, [&](int32_t, int32_t lo, int32_t hi) { std::copy(order + lo, order + hi, out + lo); });
}
}  // namespace

bool SplitSegment(SolverWorkspace& w, int32_t startPos, int32_t endPos) {
  const int32_t n = endPos - startPos + 1;
  const int32_t k = w.K;
  if (n < 4) return false;

  if (n <= k) {
    w.Path.resize(n);
    w.Path[0] = Route[startPos];
    w.Path[n - 1] = Route[endPos];
    w.Free.assign(Route.begin() + startPos + 1, Route.begin() + endPos);
    RunSearch(w, Route, startPos);
    return false;
  }

  SelectLeaders(w, startPos, endPos, k);
  if (k > 3) {
    w.Path.resize(k);
    w.Path[0] = w.Leaders[0];
    w.Path[k - 1] = w.Leaders[k - 1];
    w.Free.assign(w.Leaders.begin() + 1, w.Leaders.begin() + k - 1);
    RunSearch(w, w.Leaders, 0);
  }
  AssignGaps(w, startPos, endPos);
  RewriteGaps(w, startPos, endPos);
  return true;
}
