// Bounds for the exact search.
//
// Units. Every bound works on D scaled by a power of two (exact) so that
// the largest distance of the search lies in [0.5, 1). A path through all
// the search's nodes is then at least about 0.5 long, and no distance is
// too large for float; a distance far below the largest may land in
// double's or float's subnormal range or become 0, which costs it at most
// 2^-1075 (double) or 2^-150 (float) absolute. Without the scaling,
// coordinates of 1e-320 give distances that double holds to a digit or two
// and float not at all, and a bound built on them can exceed the truth.
//
// Rounding, with u = 2^-53 (double) and f = 2^-24 (float):
//  - a scaled distance in double is within u relative plus 2^-1075 of the
//    scaled extended distance, in float within f relative plus 2^-150;
//  - a table entry is a float sum of at most TableLimit + 1 distances,
//    each addition of non-negative terms losing at most f relative (float
//    additions whose result is subnormal are exact), and the minimum loses
//    nothing; so the true finish is at least the entry times
//    1 - (TableLimit + 3) f, minus (TableLimit + 2) 2^-150 for the
//    conversions (NarrowTableBound). An extended table (mixed scales) is
//    the same with 2^-64 and no conversion, its distances being exact
//    scalings of D (WideTableBound);
//  - a tree bound adds the penalties to each distance (two roundings), sums
//    k - 1 tree edges and the penalties of k nodes; every error is at most
//    (k + 8) u times the sum of the magnitudes involved, k (2 + 2 max|Pi|)
//    + 2 sum|Pi|, and the conversions of the distances add k 2^-1074 at
//    most; TreeSlack covers both with room to spare.
#include "solver/SearchBounds.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace {

// Prim's tree over the k members of the compact matrix mat (k by k) on the
// penalised distances mat[i][j] + p[i] + p[j]; returns its length and adds
// each member's tree degree to degree[0..k). key has k entries.
template <typename T>
T PenalisedTree(SearchScratch& s, const T* mat, T* key, int32_t k, const T* p, int32_t* degree) {
  int32_t* left = s.Left.data();
  int32_t* parent = s.Parent.data();
  int32_t n = k - 1;
  for (int32_t i = 0; i < n; ++i) {
    left[i] = i + 1;
    key[i + 1] = mat[i + 1] + p[0] + p[i + 1];
    parent[i + 1] = 0;
  }
  T total = 0;
  while (n > 0) {
    int32_t at = 0;
    T least = key[left[0]];
    for (int32_t q = 1; q < n; ++q)
      if (key[left[q]] < least) {
        least = key[left[q]];
        at = q;
      }
    const int32_t best = left[at];
    left[at] = left[--n];
    total += least;
    ++degree[best];
    ++degree[parent[best]];
    const T* row = &mat[best * k];
    const T pb = p[best];
    for (int32_t q = 0; q < n; ++q) {
      const int32_t i = left[q];
      const T v = row[i] + pb + p[i];
      if (v < key[i]) {
        key[i] = v;
        parent[i] = best;
      }
    }
  }
  return total;
}

// Prim's tree over the k members of the compact matrix s.Compact on the
// penalised distances mat[i][j] + p[i] + p[j]; returns its length and adds
// each member's tree degree to degree[0..k).
//
// The members not yet in the tree stay packed at the front of the work
// arrays, and one pass, two members at a time in SSE2, both lowers their
// keys and finds the next member to add. The plain form's data-dependent
// branches mispredicted on most updates.
double PenalisedTree(SearchScratch& s, int32_t k, const double* p, int32_t* degree) {
  const double* mat = s.Compact.data();
  double* key = s.Key.data();  // by position: the least penalised edge into the tree
  double* from = key + k;      // that edge's member in the tree (exact in double)
  double* pen = from + k;      // the penalty of the member at the position
  int32_t* left = s.Left.data();
  int32_t n = k - 1;
  int32_t at = 0;
  for (int32_t q = 0; q < n; ++q) {
    left[q] = q + 1;
    pen[q] = p[q + 1];
    key[q] = mat[q + 1] + p[0] + pen[q];
    from[q] = 0;
    if (key[q] < key[at]) at = q;
  }
  double total = 0;
  while (n > 0) {
    const int32_t best = left[at];
    total += key[at];
    ++degree[best];
    ++degree[static_cast<int32_t>(from[at])];
    --n;
    left[at] = left[n];
    key[at] = key[n];
    from[at] = from[n];
    pen[at] = pen[n];
    const double* row = &mat[best * k];
    const __m128d pb = _mm_set1_pd(p[best]);
    const __m128d bestv = _mm_set1_pd(best);
    __m128d least = _mm_set1_pd(INFINITY), leastAt = _mm_setzero_pd();
    __m128d q2 = _mm_set_pd(1, 0);
    int32_t q = 0;
    for (; q + 2 <= n; q += 2) {
      const __m128d v =
          _mm_add_pd(_mm_add_pd(_mm_set_pd(row[left[q + 1]], row[left[q]]), pb), _mm_loadu_pd(pen + q));
      const __m128d old = _mm_loadu_pd(key + q);
      const __m128d lower = _mm_cmplt_pd(v, old);
      const __m128d now = _mm_min_pd(v, old);
      _mm_storeu_pd(key + q, now);
      _mm_storeu_pd(from + q,
                    _mm_or_pd(_mm_and_pd(lower, bestv), _mm_andnot_pd(lower, _mm_loadu_pd(from + q))));
      const __m128d less = _mm_cmplt_pd(now, least);
      least = _mm_min_pd(now, least);
      leastAt = _mm_or_pd(_mm_and_pd(less, q2), _mm_andnot_pd(less, leastAt));
      q2 = _mm_add_pd(q2, _mm_set1_pd(2));
    }
    double l[2], a[2];
    _mm_storeu_pd(l, least);
    _mm_storeu_pd(a, leastAt);
    double leastValue = l[0];
    at = static_cast<int32_t>(a[0]);
    if (l[1] < leastValue) {
      leastValue = l[1];
      at = static_cast<int32_t>(a[1]);
    }
    for (; q < n; ++q) {
      const double v = row[left[q]] + p[best] + pen[q];
      if (v < key[q]) {
        key[q] = v;
        from[q] = best;
      }
      if (key[q] < leastValue) {
        leastValue = key[q];
        at = q;
      }
    }
  }
  return total;
}

// What a tree bound over k members with penalties p gives up for rounding.
double TreeSlack(int32_t k, const double* p) {
  double sum = 0, largest = 0;
  for (int32_t i = 0; i < k; ++i) {
    sum += std::fabs(p[i]);
    largest = std::max(largest, std::fabs(p[i]));
  }
  return (k + 8) * 0x1p-50 * (k * (2 + 2 * largest) + 2 * sum + 1) + k * 0x1p-1070;
}

// Copies the scaled distances among members[0..k) into s.Compact.
void Gather(SearchScratch& s, const int32_t* members, int32_t k, int32_t stride) {
  double* mat = s.Compact.data();
  for (int32_t i = 0; i < k; ++i) {
    const double* row = &s.Dd[members[i] * stride];
    for (int32_t j = 0; j < k; ++j) mat[i * k + j] = row[members[j]];
  }
}

// The least of a[i] + b[i] over i < width, a multiple of 4, in SSE.
float LeastSum(const float* a, const float* b, int32_t width) {
  __m128 best = _mm_set1_ps(INFINITY);
  for (int32_t i = 0; i < width; i += 4)
    best = _mm_min_ps(best, _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
  best = _mm_min_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = _mm_min_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(best);
}

Extended LeastSum(const Extended* a, const Extended* b, int32_t width) {
  Extended best = INFINITY;
  for (int32_t i = 0; i < width; ++i) best = std::min(best, a[i] + b[i]);
  return best;
}

// One table row: for every member v of mask, the shortest finish from v
// through the other members to the last node. Rows hold +inf for nodes
// outside their set, so the minimum runs over whole rows.
template <typename T>
void FillRow(SearchScratch::SubsetTable<T>& t, int32_t width, uint32_t mask, T* row) {
  for (int32_t v = 0; v < width; ++v) row[v] = INFINITY;
  for (uint32_t vs = mask; vs; vs &= vs - 1) {
    const int32_t v = __builtin_ctz(vs);
    const uint32_t rest = mask & ~(uint32_t{1} << v);
    row[v] = rest == 0 ? t.Last[v]
                       : LeastSum(&t.Dist[static_cast<size_t>(v) * width],
                                  &t.Rows[static_cast<size_t>(rest) * width], width);
  }
}

template <typename T>
void FillTable(SearchScratch& s, SearchScratch::SubsetTable<T>& t, const std::vector<T>& scaled,
               const int32_t* cands, int32_t count, int32_t last, int32_t stride) {
  const int32_t width = s.TableWidth;
  t.Dist.assign(static_cast<size_t>(count) * width, INFINITY);
  t.Last.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = 0; j < count; ++j) t.Dist[i * width + j] = scaled[cands[i] * stride + cands[j]];
    t.Last[i] = scaled[cands[i] * stride + last];
  }
  const uint32_t masks = uint32_t{1} << count;
  t.Rows.resize(static_cast<size_t>(masks) * width);
  std::fill(t.Rows.begin(), t.Rows.begin() + width, INFINITY);
  for (uint32_t mask = 1; mask < masks; ++mask)
    FillRow(t, width, mask, &t.Rows[static_cast<size_t>(mask) * width]);
}

// The smallest scaled distance a float table is used with: below it, paths
// that differ by such distances sum to the same floats (1 + 2^-24 is 1), the
// table cannot tell them apart, and a search over them tries every order.
constexpr double NarrowLeast = 0x1p-14;

// Below this scaled distance two nodes count as nearly one spot for the
// root penalties (RootPenalties).
constexpr double CloseLeast = 0x1p-10;
constexpr int32_t ClusteredStepsPerNode = 40;
constexpr int32_t ClusteredPatience = 40;

}  // namespace

bool PrepareScaledDistances(SearchScratch& s, int32_t stride) {
  Extended largest = 0;
  for (const Extended d : s.D) {
    if (!(d <= std::numeric_limits<Extended>::max())) return false;  // inf or NaN
    largest = std::max(largest, d);
  }
  if (largest == 0) return false;
  int exponent = 0;
  std::frexp(largest, &exponent);  // largest = f * 2^exponent, f in [0.5, 1)
  // 2^-exponent may lie outside extended's normal range (largest itself
  // subnormal), so it is applied as two factors.
  const int half = -exponent / 2;
  s.Up = std::ldexp(Extended{1}, half);
  s.Up2 = std::ldexp(Extended{1}, -exponent - half);
  const size_t n = static_cast<size_t>(stride) * stride;
  s.Dd.resize(n);
  double least = INFINITY;
  for (size_t i = 0; i < n; ++i) {
    s.Dd[i] = Scaled(s, s.D[i]);
    if (s.Dd[i] > 0) least = std::min(least, s.Dd[i]);
  }
  s.WideTable = !(least >= NarrowLeast);
  s.Clustered = !(least >= CloseLeast);
  if (!s.WideTable) {
    s.Df.resize(n);
    for (size_t i = 0; i < n; ++i) s.Df[i] = static_cast<float>(s.Dd[i]);
  } else {
    s.De.resize(n);
    for (size_t i = 0; i < n; ++i) s.De[i] = s.D[i] * s.Up * s.Up2;
  }
  return true;
}

double NarrowTableBound(float entry) {
  constexpr double Rel = (TableLimit + 3) * 0x1p-24;
  constexpr double Abs = (TableLimit + 2) * 0x1p-150;
  return entry * (1 - Rel) - Abs;
}

// Scaling D up by powers of two is exact, so only the table's own sums
// round: at most TableLimit additions of non-negative terms, 2^-64 each
// relative, and the product and the difference here two more; subnormal
// extended sums are exact, the 4 2^-16445 covers the two roundings here.
Extended WideTableBound(Extended entry) {
  constexpr Extended Rel = (TableLimit + 3) * 0x1p-64L;
  const Extended tiny = 4 * std::numeric_limits<Extended>::denorm_min();
  return entry * (1 - Rel) - tiny;
}

// Subgradient steps on the whole set (the start and the last node ends of
// the path, every free node of degree 2) push the tree towards a path; the
// best penalties found start every search node's own steps. Each search
// node refines them again (NodeSteps), so on small sets a long run here
// mostly repeats that work: at 10^6 nodes and K = 13, 60 steps spent about
// a fifth of the whole solve in this loop.
//
// On large sets the root penalties decide the search's cost. There the
// step shrinks slowly (by 0.9 after a run of steps without a better bound,
// not by half after 5): with the quick shrink the steps died out 3 to 20%
// below the shortest path at K = 60 on usa13509 and 13% below on a board
// search that then ran for minutes; with the slow one the same sets end
// 0 to 2% below it and those searches take 0.01 to 0.6 s. It shrinks only
// after 50 steps without a better bound: after 10, two searches of 53 and
// 58 free nodes on a drilling board at K = 60 (holes 1/2000 apart in rows)
// stopped 1.8 and 2.6% below their shortest path and ran for minutes;
// after 50 the same 600 steps end 0.7 and 0.15% below it (0 with 1000
// steps), and fnl4461 and usa13509 at K = 60 cost the same.
//
// Sets with nodes nearly on one spot (mixed scales) need longer still. On
// the mixed-scale bench sets (200 points, K = 20) the quick steps ended 25%
// below the shortest path and the search of 18 free nodes took 2.6 s of
// CPU; the slow ones with a patience of 10 ended 3.5% below. With 40 steps
// a node and a patience of 40 they end about 1e-13 below, and the solves of
// eight draws take 0.003 to 0.14 s of CPU at K = 20 but one (6 s, bench
// row mixed200s6-k20, where the tree is not what is short: its node steps
// and the reordered partial paths of SearchTwins.h brought it to 0.2 s)
// and 0.01 to 1 s at K = 24. Such sets are rare elsewhere (at most 9 of 50792 searches at
// 10^6 uniform points and K = 13).
void RootPenalties(SearchScratch& s, int32_t last, int32_t stride, double upper) {
  const int32_t n = stride;
  s.Key.resize(3 * static_cast<size_t>(n));  // key, from and pen of PenalisedTree
  s.Left.resize(n);
  s.Parent.resize(n);  // the extended tree's
  s.Degree.resize(n);
  s.Members.resize(n);
  s.Penalty.resize(n);
  s.Compact.resize(static_cast<size_t>(n) * n);
  s.Pi.assign(static_cast<size_t>(n) * n, 0.0);  // a row per depth below the top
  for (int32_t i = 0; i < n; ++i) s.Members[i] = i;
  Gather(s, s.Members.data(), n, stride);
  std::vector<double> p(n, 0.0), best(n, 0.0);
  const auto wanted = [&](int32_t i) { return i == 0 || i == last ? 1 : 2; };
  double bestBound = -INFINITY, lambda = 2;
  const bool large = n >= LargeSet || s.Clustered;
  const int32_t steps = s.Clustered ? ClusteredStepsPerNode * n : large ? RootStepsPerNode * n : RootSteps;
  const int32_t patience = s.Clustered ? ClusteredPatience : large ? 50 : 5;
  const double shrink = large ? 0.9 : 0.5;
  for (int32_t iter = 0, stale = 0; iter < steps; ++iter) {
    std::fill(s.Degree.begin(), s.Degree.end(), 0);
    double bound = PenalisedTree(s, n, p.data(), s.Degree.data());
    double norm = 0;
    for (int32_t i = 0; i < n; ++i) {
      bound -= wanted(i) * p[i];
      norm += (s.Degree[i] - wanted(i)) * (s.Degree[i] - wanted(i));
    }
    if (bound > bestBound) {
      bestBound = bound;
      best = p;
      stale = 0;
    } else if (++stale >= patience) {
      lambda *= shrink;
      stale = 0;
    }
    if (norm == 0 || !(upper > bound)) break;
    const double step = lambda * (upper - bound) / norm;
    for (int32_t i = 0; i < n; ++i) p[i] += step * (s.Degree[i] - wanted(i));
  }
  std::copy(best.begin(), best.end(), s.Pi.begin());
}

// The Polyak step of the search nodes, (target - bound) / |subgradient|^2,
// is taken this many times over. The target is the length that would prune
// the whole node, which most nodes never reach, and the longer step gets
// closer within their few steps: with 1.5 the searches of 53 to 98 free
// nodes of K = 100 on 10^4 uniform points took 20 to 45% less CPU than with
// 1, and 0.7 to 0.3 took 2 to 3 times as long.
constexpr double NodeStepScale = 1.5;

// A node's steps stop early once a tree, from the fourth on, leaves the
// node's bound farther below the target than StallShare of the least
// distance the earlier trees left: the step gained less than 5% of the
// way. Most nodes' targets lie beyond what any penalties reach, and their
// later steps only rocked the bound. Not within StallBelow levels of the
// search's top, whose penalties start every node below them: stopping
// there too made a board of 120 holes at K = 60 four times as slow (2.85 s
// of CPU against 0.71). On the five slowest searches (71 to 98 free nodes)
// of K = 100 on 10^4 uniform points, 26% less CPU (7.3 s against 9.9; a
// third fewer trees, a fifth more search nodes). Every tree's bound holds
// for any penalties, so only speed depends on where the steps stop.
constexpr int32_t StallFrom = 3;
constexpr double StallShare = 0.95;
constexpr int32_t StallBelow = 12;

double NodeBounds(SearchScratch& s, int32_t u, const int32_t* cands, int32_t count, int32_t last,
                  int32_t stride, double* pi, double target, double* rest) {
  const int32_t k = count + 1;
  int32_t* members = s.Members.data();
  int32_t* degree = s.Degree.data();
  double* p = s.Penalty.data();
  for (int32_t i = 0; i < count; ++i) {
    members[i] = cands[i];
    rest[cands[i]] = -INFINITY;
  }
  members[count] = last;
  Gather(s, members, k, stride);
  const double* du = &s.Dd[u * stride];
  double slack = 0;
  double gap = INFINITY;  // the least distance of the node's bound below the target so far
  for (int32_t iter = 0;; ++iter) {
    for (int32_t i = 0; i < k; ++i) {
      p[i] = pi[members[i]];
      degree[i] = 0;
    }
    // A path from c through the others to the last node is a spanning tree
    // of the members whose penalised length exceeds its length by
    // p[c] + p[last] + 2 * (p of the others).
    double penalties = p[count];
    for (int32_t i = 0; i < count; ++i) penalties += 2 * p[i];
    slack = TreeSlack(k, p);
    // Where the distances mix scales (s.WideTable) the steps aim with the
    // tree's own value and only the bounds give up the slack: there the
    // slack outweighs the gaps between the search's paths (1e-12 of the
    // total, its free nodes' whole span 5e-13, on the bench row
    // mixed200s6-k20), and steps aimed with it overshot and left penalties
    // that bounded nothing: 3.6 million search nodes there against 112000.
    // Elsewhere aiming so made a drilling board at K = 60 15% slower.
    const double tree = PenalisedTree(s, k, p, degree) - penalties;
    const double base = tree - slack;
    const double aim = s.WideTable ? tree : base;
    int32_t attach = 0;
    double nodeBound = INFINITY;
    for (int32_t i = 0; i < count; ++i) {
      const double r = base + p[i];
      rest[cands[i]] = std::max(rest[cands[i]], r);
      if (du[cands[i]] + aim + p[i] < nodeBound) {
        nodeBound = du[cands[i]] + aim + p[i];
        attach = i;
      }
    }
    if (nodeBound >= target || iter + 1 == (count >= ManyLeft ? ManyLeftNodeSteps : NodeSteps)) break;
    if (s.Free - count >= StallBelow && iter >= StallFrom && target - nodeBound > StallShare * gap) break;
    gap = std::min(gap, target - nodeBound);
    // The path's first node hangs on u: its degree in the tree plus that
    // edge should be 2, like every other free node's; the last node's 1.
    ++degree[attach];
    double norm = 0;
    for (int32_t i = 0; i < k; ++i) {
      const int32_t excess = degree[i] - (i == count ? 1 : 2);
      norm += excess * excess;
    }
    if (norm == 0) break;  // the tree is a path: no penalty can raise the bound
    const double step = NodeStepScale * (target - nodeBound) / norm;
    for (int32_t i = 0; i < k; ++i) pi[members[i]] += step * (degree[i] - (i == count ? 1 : 2));
  }
  return slack;
}

// The rounding of the extended tree, with u = 2^-64, D the largest
// distance among the k members (scaled, exact in extended), P the largest
// |penalty| and S their sum. A penalised weight rounds twice, so it lies
// within 2u (D + 2P) of d + p[i] + p[j]; Prim's comparisons are exact on
// the rounded weights, so its tree is no longer on them than the path (a
// spanning tree too); the sum of k - 1 weights rounds by at most
// (k - 2) u times their magnitudes, (k - 1) (D + 2P); the penalties'
// sum, k additions, by k u 2S; the difference, the slack and the
// candidate's penalty three roundings more of at most k (D + 2P) + 2S
// each. All told under (k + 5) u (k (D + 2P) + 2S) to first order; the
// slack doubles that. Subnormal results would be exact but for the few
// roundings the 4k 2^-16445 covers.
void WideNodeBounds(SearchScratch& s, const int32_t* cands, int32_t count, int32_t last, int32_t stride,
                    const double* pi, Extended* rest) {
  const int32_t k = count + 1;
  s.CompactWide.resize(static_cast<size_t>(k) * k);
  s.KeyWide.resize(k);
  s.PenaltyWide.resize(k);
  int32_t* members = s.Members.data();
  int32_t* degree = s.Degree.data();
  Extended* p = s.PenaltyWide.data();
  Extended* mat = s.CompactWide.data();
  for (int32_t i = 0; i < count; ++i) members[i] = cands[i];
  members[count] = last;
  Extended largest = 0, penalties = 0;
  Extended sum = 0, biggest = 0;
  for (int32_t i = 0; i < k; ++i) {
    const Extended* row = &s.De[static_cast<size_t>(members[i]) * stride];
    for (int32_t j = 0; j < k; ++j) {
      mat[i * k + j] = row[members[j]];
      largest = std::max(largest, mat[i * k + j]);
    }
    p[i] = pi[members[i]];
    degree[i] = 0;
    sum += std::fabs(p[i]);
    biggest = std::max(biggest, std::fabs(p[i]));
    penalties += i == count ? p[i] : 2 * p[i];
  }
  const Extended slack = (k + 5) * 0x1p-63L * (k * (largest + 2 * biggest) + 2 * sum) +
                         4 * k * std::numeric_limits<Extended>::denorm_min();
  const Extended base = PenalisedTree(s, mat, s.KeyWide.data(), k, p, degree) - penalties - slack;
  for (int32_t i = 0; i < count; ++i) rest[cands[i]] = base + p[i];
}

// A table depends only on its set of nodes (the distances and the last
// node are the search's): its members are taken in the order of their local
// indices, so a kept table is the one a new build would make.
void BuildTable(SearchScratch& s, const int32_t* cands, int32_t count, int32_t last, int32_t stride) {
  s.TableWidth = (count + 3) & ~3;
  int32_t members[TableLimit];
  for (int32_t i = 0; i < count; ++i) {  // insertion sort: std::sort on 7 draws a false -Warray-bounds
    int32_t at = i;
    for (; at > 0 && members[at - 1] > cands[i]; --at) members[at] = members[at - 1];
    members[at] = cands[i];
  }
  for (int32_t i = 0; i < count; ++i) s.TableBit[members[i]] = i;
  // Sets of local indices up to 63 are kept; larger searches build each time.
  const bool keep = stride <= 64;
  uint64_t set = 0;
  for (int32_t i = 0; i < count && keep; ++i) set |= uint64_t{1} << members[i];
  if (s.SlotSet.empty()) {
    s.Narrow.resize(TableSlots);
    s.Wide.resize(TableSlots);
    s.SlotSet.assign(TableSlots, 0);
    s.SlotGeneration.assign(TableSlots, 0);
  }
  const int32_t slot = keep ? static_cast<int32_t>((set * 0x9e3779b97f4a7c15ull) >> 56) : 0;
  s.ActiveSlot = slot;
  if (keep && s.SlotSet[slot] == set && s.SlotGeneration[slot] == s.Generation) return;
  if (s.WideTable)
    FillTable(s, s.Wide[slot], s.De, members, count, last, stride);
  else
    FillTable(s, s.Narrow[slot], s.Df, members, count, last, stride);
  s.SlotSet[slot] = keep ? set : 0;
  s.SlotGeneration[slot] = s.Generation;
}
