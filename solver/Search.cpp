// The exact non-crossing search.
//
// The tries, their order, the crossing test and every recorded length are
// those of the plain depth-first search. What is added only skips work that
// cannot change the outcome:
//  - distances come from a table filled by Distance itself;
//  - a try is skipped when a lower bound on every completion shows that no
//    path through it can be strictly shorter than the best length so far.
//    With few free nodes left the bound is exact up to rounding (a table of
//    every subset of those nodes, built for the subtree and kept for the
//    same set later in the search); above that it
//    is a spanning tree with penalties, one tree per search node serving
//    every candidate of the node (SearchBounds.h);
//  - of several twin free nodes (the same spot, or bitwise the same
//    distances and crossing outcomes: SearchTwins.h), only the first one
//    tried at a node is tried. Exchanging two twins a and b maps every path
//    through a later try b onto one through the earlier try a with the same
//    sequence of added lengths and the same crossing tests' outcomes. If
//    that path is refused for a crossing, so is the later one; otherwise it
//    was recorded or pruned before, so the best length is at most its total
//    by then, and the later one cannot be strictly shorter.
//  - a search node whose placed nodes and end are those of an earlier one
//    that was no longer and failed no crossing test it passes is skipped
//    (SearchTwins.h): every completion of it maps onto an earlier one in
//    the order of tries, by the same argument as for twins;
//  - where the distances mix scales, a search node is skipped when another
//    order of its placed nodes with the same end is shorter by more than
//    rounding can make up and accepts every completion it accepts
//    (SearchTwins.h);
//  - where the distances mix scales, tables are kept in extended and the
//    tree bound is taken again in extended when the double one falls
//    within its rounding slack of the best length;
//  - the search starts from an upper bound slightly above the length of a
//    2-opt and or-opt path (kicked and improved again on larger sets: any
//    complete path will do); the first shortest non-crossing path in the
//    order of tries is still strictly below it and is recorded exactly as
//    before. If the bound was too low (nothing recorded), the search runs
//    again from the caller's bound.
//
// The plain search records the first path, in the order of tries, whose
// total is the smallest; a skipped try whose every completion totals at
// least the best length so far can hold no such path, since the best length
// only falls. That is all the bounds have to guarantee.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "solver/SearchBounds.h"
#include "solver/SearchShare.h"
#include "solver/SearchStart.h"
#include "solver/SearchTwins.h"
#include "solver/Workspace.h"

namespace {

struct BranchAndBound {
  SolverWorkspace& Work;
  SearchScratch& Scratch;
  int32_t Last;    // local index of the fixed last node
  int32_t Stride;  // row length of the distance tables
  int32_t Offset;
  double Margin;             // relative margin of the final comparison in double (CannotImprove)
  Extended WideMargin;       // the same in extended (ExtendedCannotImprove)
  Extended ScaledFrom = -1;  // the best length that ScaledBest was made from
  double ScaledBest = 0;

  // Whether every completion of a try of length newLength whose rest is at
  // least rest (scaled) totals at least Work.BestLength.
  //
  // The quick test in double first. A completion adds at most Free + 1
  // distances in extended arithmetic, each addition of non-negative terms
  // losing at most 2^-64 relative (exact when subnormal), so its total is at
  // least (1 - (Free + 2) 2^-64) times newLength plus its true rest.
  // newLength and the best length reach double through an exact
  // power-of-two scaling and one rounding (2^-53 relative, 2^-1075
  // absolute); the sum and the product here round twice more. The margin,
  // 2^-49 + (Free + 4) 2^-62, covers the relative terms four times over, the
  // 2^-1000 the absolute ones (a whole path is at least about 0.5 long in
  // these units).
  //
  // Where a search mixes distances 10^12 apart its paths differ by 10^-13
  // to 10^-17 of their length, which that margin cannot separate; then the
  // same test runs in extended (ExtendedCannotImprove).
  bool CannotImprove(Extended newLength, double rest) {
    rest = std::max(rest, 0.0);
    const double sum = Scaled(Scratch, newLength) + rest;
    if (sum * (1 - Margin) - 0x1p-1000 >= BestScaled()) return true;
    // Only a sum within 2^-45 of the best can pass the extended test.
    if (sum * (1 + 0x1p-45) + 0x1p-1000 < BestScaled()) return false;
    return ExtendedCannotImprove(newLength, rest);
  }

  // Whether a tree bound with the rounding slack given up, taken again in
  // extended (a few 2^-60 given up), could reach the best length. Only
  // speed depends on this guess.
  bool WithinSlack(Extended newLength, double rest, double slack) {
    const double sum = Scaled(Scratch, newLength) + std::max(rest, 0.0) + 2 * slack;
    return sum * (1 + 0x1p-45) + 0x1p-1000 >= BestScaled();
  }

  // The same test with the sum in extended. rest is a lower bound on the
  // scaled true rest R (the exact sum of the completion's extended
  // distances, scaled); r = rest / Up / Up2 is exact (powers of two, and
  // the result far above extended's subnormal range unless the distances
  // are: then x is subnormal too, subnormal sums are exact, and the
  // 4 2^-16445 below covers that rounding). With x = RN(newLength
  // + r) <= (newLength + R)(1 + 2^-64), the completion's total T, which is
  // at least (newLength + R) / (1 + (Free + 1) 2^-64), is at least
  // x (1 - (Free + 3) 2^-64). The product x m rounds by at most 2^-64 x m
  // and the difference by at most 2^-64 x, so with m = (Free + 6) 2^-64
  // the computed x - x m is at most x (1 - (Free + 4) 2^-64) <= T.
  bool ExtendedCannotImprove(Extended newLength, Extended rest) {
    const Extended r = std::max(rest, Extended{0}) / Scratch.Up / Scratch.Up2;
    const Extended x = newLength + r;
    const Extended tiny = 4 * std::numeric_limits<Extended>::denorm_min();
    return x - x * WideMargin - tiny >= Work.BestLength;
  }

  double BestScaled() {
    if (Work.BestLength != ScaledFrom) {
      ScaledFrom = Work.BestLength;
      ScaledBest = Scaled(Scratch, Work.BestLength);
    }
    return ScaledBest;
  }

  void Visit(int32_t* cands, int32_t lastIndex, int32_t depth, Extended lengthSoFar) {
    const int32_t u = Scratch.LocalPath[depth - Scratch.Depth0];
    const Extended* du = &Scratch.D[u * Stride];
    if (depth == Work.TargetDepth) {
      const int32_t f = cands[0];
      const Extended total = lengthSoFar + (du[f] + Scratch.D[f * Stride + Last]);
      if (total < Work.BestLength) {
        Work.BestLength = total;
        Scratch.Recorded = true;
        inar& target = *Work.BestOut;
        for (int32_t k = 1; k <= depth; ++k) target[Offset + k] = Work.Path[k];
        target[Offset + depth + 1] = Scratch.Node[f];
      }
      return;
    }
    const int32_t count = lastIndex + 1;
    const int32_t level = depth - Scratch.Depth0;
    Scratch.PrefixLength[level] = lengthSoFar;
    if (Scratch.Exchange && level >= 3 && Work.BestLength < ExtInfinity &&
        Exchangeable(Scratch, level, Work.BestLength, Stride))
      return;
    if (Scratch.Memo && level > 0 &&
        Dominated(Scratch, level, Scratch.LocalPath[level - 1], u, lengthSoFar, Stride, count >= 3))
      return;
    if (Scratch.Seat) EnterNode(Work, level, count);
    // A node with two free nodes left reaches the complete path at once;
    // a bound would cost as much as the path.
    const bool bounded = Scratch.Bounds && count >= 3;
    bool builtHere = false;
    if (bounded && !Scratch.TableActive && count <= TableLimit) {
      BuildTable(Scratch, cands, count, Last, Stride);
      Scratch.TableActive = builtHere = true;
    }
    const bool tabled = bounded && Scratch.TableActive;
    const size_t row = tabled ? TableRow(Scratch, cands, count) : 0;
    double* rest = nullptr;        // tree bounds, made when the first try needs them
    double slack = 0;              // what they gave up for rounding
    Extended* wideRest = nullptr;  // the same in extended, made when a try needs them

    int32_t* list = &Scratch.Lists[(level + 1) * (Scratch.Free + 1)];
    std::copy(cands, cands + lastIndex, list);
    int32_t c = cands[lastIndex];
    const int32_t from = Work.Path[depth];
    uint64_t spotsTried[2] = {0, 0};  // spots of up to 128 free nodes; more repeats are not skipped
    for (int32_t i = 0; i <= lastIndex; ++i) {
      bool repeat = false;
      if (Scratch.Repeats) {
        const int32_t spot = Scratch.Spot[c];
        if (spot < 128) {
          const uint64_t bit = uint64_t{1} << (spot & 63);
          repeat = (spotsTried[spot >> 6] & bit) != 0;
          spotsTried[spot >> 6] |= bit;
        }
      }
      const bool mine = !Scratch.Seat || TakeTry(Work, level, count, i);
      const Extended newLength = du[c] + lengthSoFar;
      if (mine && !repeat && newLength < Work.BestLength) {
        bool skip = false;
        if (bounded && BestScaled() < INFINITY) {
          if (tabled) {
            skip = Scratch.WideTable ? ExtendedCannotImprove(newLength, WideTableRest(Scratch, row, c))
                                     : CannotImprove(newLength, NarrowTableRest(Scratch, row, c));
          } else {
            if (!rest) rest = TreeBounds(cands, count, u, level, lengthSoFar, slack);
            skip = CannotImprove(newLength, rest[c]);
            if (!skip && Scratch.WideTable && WithinSlack(newLength, rest[c], slack)) {
              if (!wideRest) {
                wideRest = &Scratch.RestWide[static_cast<size_t>(level) * Stride];
                WideNodeBounds(Scratch, cands, count, Last, Stride, &Scratch.Pi[static_cast<size_t>(level) * Stride],
                               wideRest);
              }
              skip = ExtendedCannotImprove(newLength, wideRest[c]);
            }
          }
        }
        if (!skip) {
          const int32_t node = Scratch.Node[c];
          bool crosses = false;
          for (int32_t j = 0; j < depth && !crosses; ++j)
            crosses = EdgesCross(from, node, Work.Path[j], Work.Path[j + 1]);
          if (!crosses) {
            Work.Path[depth + 1] = node;
            Scratch.LocalPath[level + 1] = c;
            Visit(list, lastIndex - 1, depth + 1, newLength);
          }
        }
      }
      if (i < lastIndex) std::swap(c, list[i]);
    }
    if (builtHere) Scratch.TableActive = false;
  }

  // The tree bounds of the node at this level, from the penalties its
  // parent left (the top level starts from the search's own); slack is
  // what they gave up for rounding.
  double* TreeBounds(const int32_t* cands, int32_t count, int32_t u, int32_t level, Extended lengthSoFar,
                     double& slack) {
    double* pi = &Scratch.Pi[static_cast<size_t>(level) * Stride];
    if (level > 0) std::copy(pi - Stride, pi, pi);
    double* rest = &Scratch.Rest[static_cast<size_t>(level) * Stride];
    slack = NodeBounds(Scratch, u, cands, count, Last, Stride, pi, BestScaled() - Scaled(Scratch, lengthSoFar),
                       rest);
    return rest;
  }
};

}  // namespace

void SearchPath(SolverWorkspace& w, const int32_t* candidates, int32_t depth, Extended lengthSoFar,
                int32_t lastIndex, int32_t offset) {
  SearchScratch& s = w.Search;
  const int32_t m = lastIndex + 1;
  const int32_t stride = m + 2;
  const int32_t last = m + 1;
  s.Free = m;
  s.Depth0 = depth;
  s.Node.resize(stride);
  s.Node[0] = w.Path[depth];
  for (int32_t i = 0; i < m; ++i) s.Node[i + 1] = candidates[i];
  s.Node[last] = w.Path[w.TargetDepth + 2];
  s.D.resize(static_cast<size_t>(stride) * stride);
  for (int32_t a = 0; a < stride; ++a) {
    s.D[a * stride + a] = Distance(s.Node[a], s.Node[a]);
    for (int32_t b = a + 1; b < stride; ++b)
      s.D[a * stride + b] = s.D[b * stride + a] =
          Distance(s.Node[a], s.Node[b]);  // symmetric to the last bit
  }
  FindTwins(s, w.Path, depth, stride);
  StartMemo(s, w.Path, depth, stride);
  s.Lists.resize(static_cast<size_t>(m + 1) * (m + 1));
  s.LocalPath.resize(m + 2);
  s.LocalPath[0] = 0;
  s.Recorded = false;
  s.TableActive = false;

  // Below three free nodes the search is as quick as any bound.
  s.Bounds = m >= 3 && PrepareScaledDistances(s, stride);
  // Reordered partial paths are looked for only where the distances mix
  // scales: on fnl4461 at K = 40 and 60 the reorderings found were mostly
  // refused for crossings and their rows cost 20% more CPU (a drilling
  // board at K = 60 took 20% less). Masks of up to 64 local nodes.
  s.Exchange = s.Bounds && s.WideTable && m >= ExchangeFrom && stride <= 64;
  Extended upper = ExtInfinity;
  if (s.Bounds) {
    s.TableBit.resize(stride);
    ++s.Generation;  // the tables kept from earlier searches no longer hold
    s.Rest.resize(static_cast<size_t>(m + 2) * stride);
    if (s.WideTable) s.RestWide.resize(static_cast<size_t>(m + 2) * stride);
    const double heuristic = HeuristicLength(s, last, stride);
    if (m > TableLimit) RootPenalties(s, last, stride, heuristic);
    // The heuristic's double sum lies within (m + 2) 2^-53 relative and
    // (m + 1) 2^-1075 absolute of the path's extended total; the upper bound
    // goes just above that. It must stay that close: where the distances
    // span 10^12, paths differ by 10^-12 of their length, and a looser
    // bound lets the search wander through millions of them before it
    // finds a short one. Too low a bound costs only the second run below.
    const double above = heuristic * (1 + (m + 4) * 0x1p-52) + (m + 2) * 0x1p-1074;
    upper = lengthSoFar + static_cast<Extended>(above) / s.Up / s.Up2;
  }

  BranchAndBound search{w, s, last, stride, offset, 0x1p-49 + (m + 4) * 0x1p-62, (m + 6) * 0x1p-64L};
  const Extended callerBound = w.BestLength;
  int32_t* top = s.Lists.data();
  for (int32_t i = 0; i < m; ++i) top[i] = i + 1;
  if (upper < callerBound) {
    w.BestLength = upper;
    do search.Visit(top, lastIndex, depth, lengthSoFar);
    while (NextWalk(w));
    if (EndWalks(w, offset) || s.Recorded) return;
    w.BestLength = callerBound;
    NewMemoRun(s);
    for (int32_t i = 0; i < m; ++i) top[i] = i + 1;
  }
  if (WalkAlone(w)) search.Visit(top, lastIndex, depth, lengthSoFar);
}
