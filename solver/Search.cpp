// The exact non-crossing search.
//
// The tries, their order, the crossing test and every recorded length are
// those of the plain depth-first search. What is added only skips work that
// cannot change the outcome:
//  - distances come from a table filled by Distance itself;
//  - a branch is skipped when a lower bound on every completion (a
//    Held-Karp table in float, or a spanning tree with penalties in double)
//    shows that no path in it can be strictly shorter than the best length
//    so far. The safety margin is far above the rounding of either.
//  - of several free nodes on the same spot (equal X and Y bits), only the
//    first one tried at a node is tried: the others lead to the same
//    lengths and crossings, later in the order, so never to a shorter path.
//  - the search starts from an upper bound slightly above the length of a
//    2-opt and or-opt path; the first shortest non-crossing path in the
//    order of tries is still strictly below it and is recorded exactly as
//    before. If the bound was too low (nothing recorded), the search runs
//    again from the caller's bound.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

#include "Workspace.h"

namespace {

constexpr int32_t HeldKarpMax = 18;  // free nodes up to which the full table (21 MB at most) pays off
constexpr int32_t RankedLimit = 7;   // beyond that, the largest set the ranked table holds
// Bounds are rounded: doubles to about 1e-14 and the float tables (distances
// scaled to at most 1, up to 24 terms) to about 3e-6 relative, plus float's
// subnormal steps below 1e-37 absolute. The margins stay far above both.
constexpr double Margin = 1e-5;
constexpr double TinyMargin = 1e-36;

// Row of a set in the ranked table: its size's base plus its colex rank.
inline size_t RankedRow(const SearchScratch& s, uint32_t mask) {
  size_t rank = s.SizeBase[__builtin_popcount(mask)];
  int32_t i = 1;
  for (; mask; mask &= mask - 1, ++i) rank += s.Choose[__builtin_ctz(mask) * 33 + i];
  return rank;
}

// Prim's tree over members[0..k) on the penalised distances Dp, grown from
// members[0]; returns its length. With degree given, adds each member's
// tree degree to degree[0..k).
double PenalisedTree(SearchScratch& s, int32_t stride, const int32_t* members, int32_t k,
                     int32_t* degree) {
  double* key = s.Key.data();
  int32_t* parent = s.Parent.data();
  char* in = s.InTree.data();
  for (int32_t i = 0; i < k; ++i) {
    key[i] = s.Dp[members[0] * stride + members[i]];
    parent[i] = 0;
    in[i] = 0;
  }
  in[0] = 1;
  double total = 0;
  for (int32_t step = 1; step < k; ++step) {
    int32_t best = -1;
    for (int32_t i = 1; i < k; ++i)
      if (!in[i] && (best < 0 || key[i] < key[best])) best = i;
    in[best] = 1;
    total += key[best];
    if (degree) {
      ++degree[best];
      ++degree[parent[best]];
    }
    const double* row = &s.Dp[members[best] * stride];
    for (int32_t i = 1; i < k; ++i)
      if (!in[i] && row[members[i]] < key[i]) {
        key[i] = row[members[i]];
        parent[i] = best;
      }
  }
  return total;
}

struct Run {
  SolverWorkspace& w;
  SearchScratch& s;
  int32_t last;    // local index of the fixed last node
  int32_t stride;  // row length of the distance tables
  int32_t offset;

  double RestBound(int32_t c, uint32_t rest) {
    const uint32_t set = rest | (1u << (c - 1));
    if (s.BoundKind == 1) return s.Scale * s.Rest[static_cast<size_t>(set) * s.Width + (c - 1)];
    if (s.BoundKind == 2 && __builtin_popcount(rest) < s.TableLimit)
      return s.Scale * s.Rest[RankedRow(s, set) * s.Width + (c - 1)];
    return SpanningTree(c, rest);
  }

  // Spanning tree over c, the free nodes in rest and the last node, on the
  // penalised distances d(i, j) + Pi[i] + Pi[j]. Every path from c through
  // rest to the last node is such a tree, and its penalised length exceeds
  // its length by exactly Pi[c] + Pi[last] + 2 * (Pi of rest), whatever the
  // penalties; they only make the bound tighter. The rounding of the
  // penalties is paid for out of the bound.
  double SpanningTree(int32_t c, uint32_t rest) {
    int32_t members[64];
    int32_t k = 0;
    members[k++] = c;
    double penalties = s.Pi[c] + s.Pi[last];
    for (int32_t v = 1; v <= s.Free; ++v)
      if (rest & (1u << (v - 1))) {
        members[k++] = v;
        penalties += 2 * s.Pi[v];
      }
    members[k++] = last;
    return PenalisedTree(s, stride, members, k, nullptr) - penalties - s.PiSlack;
  }

  void Visit(int32_t* cands, int32_t lastIndex, int32_t depth, Extended lengthSoFar, uint32_t remMask) {
    const int32_t u = s.LocalPath[depth - s.Depth0];
    const Extended* du = &s.D[u * stride];
    if (depth == w.TargetDepth) {
      const int32_t f = cands[0];
      const Extended total = lengthSoFar + (du[f] + s.D[f * stride + last]);
      if (total < w.BestLength) {
        w.BestLength = total;
        s.Recorded = true;
        inar& target = *w.BestOut;
        for (int32_t k = 1; k <= depth; ++k) target[offset + k] = w.Path[k];
        target[offset + depth + 1] = s.Node[f];
      }
      return;
    }
    int32_t* list = &s.Lists[(depth - s.Depth0 + 1) * (s.Free + 1)];
    std::copy(cands, cands + lastIndex, list);
    int32_t c = cands[lastIndex];
    const int32_t from = w.Path[depth];
    uint64_t spotsTried[2] = {0, 0};  // spots of up to 128 free nodes; more repeats are not skipped
    for (int32_t i = 0; i <= lastIndex; ++i) {
      bool repeat = false;
      if (s.Repeats) {
        const int32_t spot = s.Spot[c];
        if (spot < 128) {
          const uint64_t bit = uint64_t{1} << (spot & 63);
          repeat = (spotsTried[spot >> 6] & bit) != 0;
          spotsTried[spot >> 6] |= bit;
        }
      }
      const Extended newLength = du[c] + lengthSoFar;
      if (!repeat && newLength < w.BestLength) {
        const uint32_t rest = s.BoundKind != 0 ? remMask & ~(1u << (c - 1)) : 0;
        bool skip = false;
        if (s.BoundKind != 0 && w.BestLength != ExtInfinity) {
          // The absolute term covers double's subnormal range, where the
          // relative margin does not hold.
          const double bound = static_cast<double>(newLength) + RestBound(c, rest);
          skip = bound * (1 - Margin) - TinyMargin * s.Scale >= static_cast<double>(w.BestLength);
        }
        if (!skip) {
          const int32_t node = s.Node[c];
          bool crosses = false;
          for (int32_t j = 0; j < depth && !crosses; ++j)
            crosses = EdgesCross(from, node, w.Path[j], w.Path[j + 1]);
          if (!crosses) {
            w.Path[depth + 1] = node;
            s.LocalPath[depth + 1 - s.Depth0] = c;
            Visit(list, lastIndex - 1, depth + 1, newLength, rest);
          }
        }
      }
      if (i < lastIndex) std::swap(c, list[i]);
    }
  }
};

// One Held-Karp row: for every free node v of mask, the shortest finish
// from v through the other nodes of mask to the last node. Rows hold +inf
// for nodes outside their set, so the minimum runs over whole rows in SSE.
template <typename RowOf>
inline void FillRow(SearchScratch& s, uint32_t mask, float* row, RowOf rowOf) {
  const int32_t width = s.Width;
  for (int32_t v = 0; v < width; ++v) row[v] = INFINITY;
  for (uint32_t vs = mask; vs; vs &= vs - 1) {
    const int32_t v = __builtin_ctz(vs);
    const uint32_t rest = mask & ~(uint32_t{1} << v);
    if (rest == 0) {
      row[v] = s.LastF[v];
      continue;
    }
    const float* restRow = rowOf(rest);
    const float* dv = &s.DF[static_cast<size_t>(v) * width];
    __m128 best = _mm_set1_ps(INFINITY);
    for (int32_t u = 0; u < width; u += 4)
      best = _mm_min_ps(best, _mm_add_ps(_mm_loadu_ps(dv + u), _mm_loadu_ps(restRow + u)));
    best = _mm_min_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm_min_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1)));
    row[v] = _mm_cvtss_f32(best);
  }
}

// The table of every set of free nodes, a row per mask.
void FillHeldKarp(SearchScratch& s) {
  const uint32_t masks = uint32_t{1} << s.Free;
  const size_t width = s.Width;
  s.Rest.resize(masks * width);
  std::fill(s.Rest.begin(), s.Rest.begin() + width, INFINITY);
  for (uint32_t mask = 1; mask < masks; ++mask)
    FillRow(s, mask, &s.Rest[mask * width], [&](uint32_t set) { return &s.Rest[set * width]; });
}

// For larger searches the table holds only the sets of up to TableLimit
// nodes, a row per set in order of size and, within a size, of colex rank.
void FillRankedHeldKarp(SearchScratch& s) {
  const int32_t m = s.Free, t = s.TableLimit;
  const size_t width = s.Width;
  s.Choose.assign(33 * 33, 0);
  for (int32_t n = 0; n <= 32; ++n) {
    s.Choose[n * 33] = 1;
    for (int32_t k = 1; k <= n; ++k)
      s.Choose[n * 33 + k] = s.Choose[(n - 1) * 33 + k - 1] + (k <= n - 1 ? s.Choose[(n - 1) * 33 + k] : 0);
  }
  s.SizeBase.assign(t + 2, 0);
  for (int32_t k = 1; k <= t + 1; ++k) s.SizeBase[k] = s.SizeBase[k - 1] + s.Choose[m * 33 + k - 1];
  s.Rest.resize(s.SizeBase[t + 1] * width);
  for (int32_t size = 1; size <= t; ++size) {
    // Every set of `size` nodes, in colex order (Gosper's step).
    for (uint32_t mask = (uint32_t{1} << size) - 1; mask < (uint32_t{1} << m);) {
      FillRow(s, mask, &s.Rest[RankedRow(s, mask) * width],
              [&](uint32_t set) { return &s.Rest[RankedRow(s, set) * width]; });
      const uint32_t low = mask & (~mask + 1), ripple = mask + low;
      mask = ripple | (((mask ^ ripple) >> 2) / low);
    }
  }
}

// Float distances between the free nodes, scaled so that the largest
// distance of the search is 1, rows padded with +inf to a multiple of 4.
void FillFloatDistances(SearchScratch& s, int32_t last, int32_t stride) {
  const int32_t m = s.Free;
  s.Width = (m + 3) & ~3;
  double largest = 0;
  for (double d : s.Dd) largest = std::max(largest, d);
  s.Scale = largest > 0 ? largest : 1;
  s.DF.assign(static_cast<size_t>(m) * s.Width, 0.0f);
  s.LastF.resize(m);
  for (int32_t v = 0; v < m; ++v) {
    for (int32_t u = 0; u < m; ++u) s.DF[v * s.Width + u] = static_cast<float>(s.Dd[(v + 1) * stride + u + 1] / s.Scale);
    s.LastF[v] = static_cast<float>(s.Dd[(v + 1) * stride + last] / s.Scale);
  }
}

// Penalties for the spanning-tree bound, found once per search by
// subgradient steps on the whole set (start and last node ends of the path,
// every free node of degree 2): the tree is pushed towards a path.
void FillPenalties(SearchScratch& s, int32_t last, int32_t stride, double upper) {
  const int32_t n = stride;
  s.Pi.assign(n, 0.0);
  s.Dp = s.Dd;
  std::vector<double> best(s.Pi);
  std::vector<int32_t> all(n), degree(n);
  for (int32_t i = 0; i < n; ++i) all[i] = i;
  double bestBound = -INFINITY, lambda = 2;
  for (int32_t iter = 0, stale = 0; iter < 60; ++iter) {
    std::fill(degree.begin(), degree.end(), 0);
    const double total = PenalisedTree(s, stride, all.data(), n, degree.data());
    double bound = total - s.Pi[0] - s.Pi[last];
    double norm = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (i != 0 && i != last) bound -= 2 * s.Pi[i];
      const int32_t excess = degree[i] - (i == 0 || i == last ? 1 : 2);
      norm += excess * excess;
    }
    if (bound > bestBound) {
      bestBound = bound;
      best = s.Pi;
      stale = 0;
    } else if (++stale >= 5) {
      lambda /= 2;
      stale = 0;
    }
    if (norm == 0 || !(upper > bound)) break;
    const double step = lambda * (upper - bound) / norm;
    for (int32_t i = 0; i < n; ++i) s.Pi[i] += step * (degree[i] - (i == 0 || i == last ? 1 : 2));
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) s.Dp[i * stride + j] = s.Dd[i * stride + j] + s.Pi[i] + s.Pi[j];
  }
  s.Pi = best;
  double size = 0;
  for (int32_t i = 0; i < n; ++i) {
    size += std::fabs(s.Pi[i]);
    for (int32_t j = 0; j < n; ++j) s.Dp[i * stride + j] = s.Dd[i * stride + j] + s.Pi[i] + s.Pi[j];
  }
  for (double d : s.Dd) size += d;
  s.PiSlack = 1e-12 * size;
}

// Nearest neighbour, then 2-opt and or-opt moves until neither helps, from
// the start through every free node to the last node; its length bounds the
// search from above.
double HeuristicLength(SearchScratch& s, int32_t last, int32_t stride) {
  const int32_t m = s.Free;
  std::vector<int32_t>& t = s.Tour;
  t.assign(m + 2, 0);
  std::vector<char> used(m + 2, 0);
  for (int32_t k = 1; k <= m; ++k) {
    int32_t best = -1;
    for (int32_t v = 1; v <= m; ++v)
      if (!used[v] && (best < 0 || s.Dd[t[k - 1] * stride + v] < s.Dd[t[k - 1] * stride + best])) best = v;
    used[best] = 1;
    t[k] = best;
  }
  t[m + 1] = last;
  const auto d = [&](int32_t a, int32_t b) { return s.Dd[t[a] * stride + t[b]]; };
  constexpr double Gain = 1e-12;  // a move must gain this much, so the loop ends
  for (bool improved = true; improved;) {
    improved = false;
    for (int32_t i = 0; i + 2 <= m; ++i)
      for (int32_t j = i + 2; j <= m; ++j)
        if (d(i, j) + d(i + 1, j + 1) < d(i, i + 1) + d(j, j + 1) - Gain) {
          std::reverse(t.begin() + i + 1, t.begin() + j + 1);
          improved = true;
        }
    // Or-opt: move the run t[i..i+len-1] between t[j] and t[j+1], either way round.
    for (int32_t len = 1; len <= 3; ++len)
      for (int32_t i = 1; i + len - 1 <= m; ++i) {
        const int32_t e = i + len - 1;
        const double removeGain = d(i - 1, i) + d(e, e + 1) - d(i - 1, e + 1);
        for (int32_t j = 0; j <= m; ++j) {
          if (j >= i - 1 && j <= e) continue;
          const double addKeep = d(j, i) + d(e, j + 1) - d(j, j + 1);
          const double addFlip = d(j, e) + d(i, j + 1) - d(j, j + 1);
          const bool flip = addFlip < addKeep;
          if (std::min(addKeep, addFlip) < removeGain - Gain) {
            std::vector<int32_t> run(t.begin() + i, t.begin() + e + 1);
            if (flip) std::reverse(run.begin(), run.end());
            t.erase(t.begin() + i, t.begin() + e + 1);
            const int32_t at = j < i ? j + 1 : j + 1 - len;
            t.insert(t.begin() + at, run.begin(), run.end());
            improved = true;
            break;
          }
        }
      }
  }
  double total = 0;
  for (int32_t k = 0; k <= m; ++k) total += d(k, k + 1);
  return total;
}

}  // namespace

void SearchPathIn(SolverWorkspace& w, const int32_t* Candidates, int32_t Depth, Extended LengthSoFar,
                  int32_t LastIndex, int32_t Offset) {
  SearchScratch& s = w.Search;
  const int32_t m = LastIndex + 1;
  const int32_t stride = m + 2;
  const int32_t last = m + 1;
  s.Free = m;
  s.Depth0 = Depth;
  s.Node.resize(stride);
  s.Node[0] = w.Path[Depth];
  for (int32_t i = 0; i < m; ++i) s.Node[i + 1] = Candidates[i];
  s.Node[last] = w.Path[w.TargetDepth + 2];
  s.D.resize(static_cast<size_t>(stride) * stride);
  s.Dd.resize(s.D.size());
  bool finite = true;
  for (int32_t a = 0; a < stride; ++a) {
    s.D[a * stride + a] = Distance(s.Node[a], s.Node[a]);
    s.Dd[a * stride + a] = static_cast<double>(s.D[a * stride + a]);
    for (int32_t b = a + 1; b < stride; ++b) {
      const Extended d = Distance(s.Node[a], s.Node[b]);  // symmetric to the last bit
      s.D[a * stride + b] = s.D[b * stride + a] = d;
      const double dd = static_cast<double>(d);
      s.Dd[a * stride + b] = s.Dd[b * stride + a] = dd;
      finite = finite && std::isfinite(dd);
    }
  }
  s.Spot.resize(stride);
  s.Repeats = false;
  for (int32_t a = 1; a <= m; ++a) {
    s.Spot[a] = a;
    const TNode& na = Nodes[s.Node[a]];
    for (int32_t b = 1; b < a; ++b) {
      const TNode& nb = Nodes[s.Node[b]];
      if (std::memcmp(&na.X, &nb.X, 10) == 0 && std::memcmp(&na.Y, &nb.Y, 10) == 0) {
        s.Spot[a] = s.Spot[b];
        s.Repeats = true;
        break;
      }
    }
  }
  s.Lists.resize(static_cast<size_t>(m + 1) * (m + 1));
  s.LocalPath.resize(m + 2);
  s.LocalPath[0] = 0;
  s.Recorded = false;

  // Bounds need finite distances and a set small enough for a mask.
  s.BoundKind = 0;
  double upper = INFINITY;
  if (finite && m >= 3 && m <= 31) {
    s.Key.resize(m + 2);
    s.InTree.resize(m + 2);
    s.Parent.resize(m + 2);
    upper = HeuristicLength(s, last, stride);
    if (m > HeldKarpMax) FillPenalties(s, last, stride, upper);
    FillFloatDistances(s, last, stride);
    if (m <= HeldKarpMax) {
      s.BoundKind = 1;
      FillHeldKarp(s);
    } else {
      s.BoundKind = 2;
      s.TableLimit = RankedLimit;
      FillRankedHeldKarp(s);
    }
    upper = (static_cast<double>(LengthSoFar) + upper) * (1 + Margin) + TinyMargin * s.Scale;
  }

  Run run{w, s, last, stride, Offset};
  const uint32_t all = s.BoundKind != 0 ? (1u << m) - 1 : 0;
  const Extended callerBound = w.BestLength;
  int32_t* top = s.Lists.data();
  for (int32_t i = 0; i < m; ++i) top[i] = i + 1;
  if (upper < callerBound) {
    w.BestLength = static_cast<Extended>(upper);
    run.Visit(top, LastIndex, Depth, LengthSoFar, all);
    if (s.Recorded) return;
    w.BestLength = callerBound;
    for (int32_t i = 0; i < m; ++i) top[i] = i + 1;
  }
  run.Visit(top, LastIndex, Depth, LengthSoFar, all);
}

void SearchPath(const inar& Candidates, int32_t Depth, Extended LengthSoFar, int32_t LastIndex,
                int32_t Offset) {
  SearchPathIn(MainWorkspace(), Candidates.data(), Depth, LengthSoFar, LastIndex, Offset);
}
