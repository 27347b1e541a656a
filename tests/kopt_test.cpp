// The sequential k-opt search against a brute force: on small random tours,
// open (one fixed edge) and closed, the search with full candidate lists
// finds the best gain of every sequential move up to its depth, and the
// move it finds, carried out, gives exactly the tour it promised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "improve/SearchInternals.h"
#include "improve/KOpt.h"
#include "improve/TwoLevelList.h"

namespace {

using TEdge = std::pair<int32_t, int32_t>;
TEdge Edge(int32_t a, int32_t b) { return a < b ? TEdge{a, b} : TEdge{b, a}; }

std::set<TEdge> EdgesOf(const std::vector<int32_t>& order) {
  std::set<TEdge> edges;
  for (size_t i = 0; i < order.size(); ++i) edges.insert(Edge(order[i], order[(i + 1) % order.size()]));
  return edges;
}

// True when the edges form one cycle through all n nodes.
bool OneCycle(const std::set<TEdge>& edges, int32_t n) {
  if (static_cast<int32_t>(edges.size()) != n) return false;
  std::vector<std::vector<int32_t>> adj(n);
  for (const TEdge& e : edges) {
    adj[e.first].push_back(e.second);
    adj[e.second].push_back(e.first);
  }
  for (const auto& a : adj)
    if (a.size() != 2) return false;
  int32_t prev = -1, at = 0, seen = 0;
  do {
    const int32_t next = adj[at][0] != prev ? adj[at][0] : adj[at][1];
    prev = at;
    at = next;
    ++seen;
  } while (at != 0 && seen <= n);
  return seen == n;
}

// Every sequential move of up to `depth` removed edges, straight from the
// definition: removed edges distinct tour edges (never the fixed one),
// added edges distinct and not in the tour, the result one cycle.
struct TBrute {
  const TImproveData& D;
  std::set<TEdge> Tour;
  std::vector<int32_t> T;
  int Depth;
  std::vector<int32_t> Pos;
  double Best = 0;

  bool Adjacent(int32_t a, int32_t b) const {
    const int32_t diff = std::abs(Pos[a] - Pos[b]);
    return diff == 1 || diff == D.N - 1;
  }

  void From(int32_t t1, int32_t t2) {
    if (D.Fixed(t1, t2)) return;
    T = {t1, t2};
    Level();
  }
  void Level() {
    const int i = static_cast<int>(T.size()) / 2;
    const int32_t last = T.back();
    if (i >= 2) Close();
    if (i == Depth) return;
    for (int32_t c = 0; c < D.N; ++c)
      for (int32_t c2 = 0; c2 < D.N; ++c2) {
        if (c == last || c == c2 || !Adjacent(c, c2) || D.Fixed(c, c2)) continue;
        T.push_back(c);
        T.push_back(c2);
        Level();
        T.resize(T.size() - 2);
      }
  }
  void Close() {
    const int k = static_cast<int>(T.size()) / 2;
    auto same = [](int32_t a, int32_t b, int32_t c, int32_t d) {
      return (a == c && b == d) || (a == d && b == c);
    };
    double gain = 0;
    for (int i = 0; i < k; ++i) {
      const int32_t a = T[2 * i + 1], b = T[(2 * i + 2) % (2 * k)];
      if (a == b || Adjacent(a, b)) return;
      gain += D.Dist(T[2 * i], T[2 * i + 1]) - D.Dist(a, b);
      for (int j = 0; j < i; ++j)
        if (same(T[2 * i], T[2 * i + 1], T[2 * j], T[2 * j + 1]) ||
            same(a, b, T[2 * j + 1], T[(2 * j + 2) % (2 * k)]))
          return;
    }
    if (gain <= Best) return;
    std::set<TEdge> result = Tour;
    for (int i = 0; i < k; ++i) result.erase(Edge(T[2 * i], T[2 * i + 1]));
    for (int i = 0; i < k; ++i) result.insert(Edge(T[2 * i + 1], T[(2 * i + 2) % (2 * k)]));
    if (OneCycle(result, D.N)) Best = gain;
  }
};

TImproveData SmallSet(int32_t n, uint64_t seed, bool closed) {
  TImproveData d;
  d.N = n;
  uint64_t s = seed;
  auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * 0x1.0p-53;
  };
  for (int32_t i = 0; i < n; ++i) {
    d.X.push_back(next());
    d.Y.push_back(next());
  }
  d.HasFixedEdge = !closed;
  d.First = 0;
  d.Last = n - 1;
  d.NearCount = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    std::vector<int32_t> others;
    for (int32_t j = 0; j < n; ++j)
      if (j != i) others.push_back(j);
    std::stable_sort(others.begin(), others.end(),
                     [&d, i](int32_t a, int32_t b) { return d.Dist(i, a) < d.Dist(i, b); });
    d.Near.insert(d.Near.end(), others.begin(), others.end());
  }
  CacheNearDistances(d);
  return d;
}

// A random cycle through 0..n-1 that, for an open route, holds the fixed
// edge between the ends.
std::vector<int32_t> RandomCycle(int32_t n, uint64_t seed) {
  std::vector<int32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  uint64_t s = seed * 7919 + 1;
  for (int32_t i = n - 2; i > 1; --i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(order[i], order[1 + static_cast<int32_t>((s >> 33) % static_cast<uint64_t>(i))]);
  }
  return order;
}

TEST(KOptTest, SearchFindsTheBestSequentialMoveOfTheBruteForce) {
  struct Case {
    int32_t N;
    int Depth;
    int Tours;
  };
  const Case cases[] = {{8, 5, 6}, {10, 4, 6}, {10, 5, 3}, {12, 3, 6}, {12, 5, 2}};
  TKOptExecutor executor;
  for (const Case& c : cases)
    for (const bool closed : {false, true})
      for (int tour = 0; tour < c.Tours; ++tour) {
        SCOPED_TRACE(std::to_string(c.N) + " nodes, depth " + std::to_string(c.Depth) +
                     (closed ? " closed" : " open") + ", tour " + std::to_string(tour));
        const TImproveData d = SmallSet(c.N, 100 * c.N + tour, closed);
        const std::vector<int32_t> order = RandomCycle(c.N, 31 * tour + c.Depth);
        ArrayTour t;
        t.Init(order);
        TKOptSearch<ArrayTour> search(d, t);
        search.Depth = c.Depth;
        search.Breadth.fill(c.N);
        search.First = false;
        search.Best.Gain = 1e-12;
        TBrute brute{d, EdgesOf(order), {}, c.Depth, std::vector<int32_t>(c.N)};
        for (int32_t i = 0; i < c.N; ++i) brute.Pos[order[i]] = i;
        for (int32_t t1 = 0; t1 < c.N; ++t1)
          for (const int32_t t2 : {t.Next(t1), t.Prev(t1)}) {
            search.From(t1, t2);
            brute.From(t1, t2);
          }
        EXPECT_NEAR(search.Best.Gain, std::max(brute.Best, 1e-12), 1e-9);
        // The two-level list, in blocks of three, orders the cuts by its
        // own keys: the same best gain.
        TwoLevelList list;
        list.Init(order, 3);
        TKOptSearch<TwoLevelList> onList(d, list);
        onList.Depth = c.Depth;
        onList.Breadth.fill(c.N);
        onList.First = false;
        onList.Best.Gain = 1e-12;
        for (int32_t t1 = 0; t1 < c.N; ++t1)
          for (const int32_t t2 : {list.Next(t1), list.Prev(t1)}) onList.From(t1, t2);
        EXPECT_EQ(onList.Best.Gain, search.Best.Gain);
        if (search.Best.K == 0) continue;
        // Carried out, the move gives the tour less its removed edges plus
        // its added ones, shorter by the gain; the fixed edge stays.
        const TKOptMove& m = search.Best;
        std::set<TEdge> expected = EdgesOf(order);
        for (int i = 0; i < m.K; ++i) expected.erase(Edge(m.T[2 * i], m.T[2 * i + 1]));
        for (int i = 0; i < m.K; ++i) expected.insert(Edge(m.T[2 * i + 1], m.T[(2 * i + 2) % (2 * m.K)]));
        executor.Execute(t, m.T.data(), m.K, [&t](int32_t a, int32_t b, int32_t cc, int32_t dd) {
          if (t.Next(a) == b)
            t.Reverse(b, cc);
          else
            t.Reverse(a, dd);
        });
        const std::vector<int32_t> after = t.Order(0);
        EXPECT_EQ(EdgesOf(after), expected);
        if (!closed) {
          EXPECT_TRUE(EdgesOf(after).count(Edge(0, c.N - 1)));
        }
      }
}

// The tour's edge lengths kept beside it stay those of its edges through
// 2-opt exchanges of every span, the one-node runs (b == c) and the
// exchanges that wrap round the array included.
TEST(KOptTest, TourLengthsFollowTheExchanges) {
  for (const int32_t n : {5, 9, 40}) {
    SCOPED_TRACE(std::to_string(n) + " nodes");
    const TImproveData d = SmallSet(n, 7 * n, true);
    ArrayTour t;
    t.Init(RandomCycle(n, n));
    TTourLengths lengths;
    lengths.Init(d, t);
    uint64_t s = 99;
    auto below = [&s](int32_t bound) {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<int32_t>((s >> 33) % static_cast<uint64_t>(bound));
    };
    for (int step = 0; step < 200; ++step) {
      // Edges a-b and c-d, b after a and d after c, become a-c and b-d.
      const int32_t a = below(n), b = t.Next(a);
      int32_t c = b;
      for (int32_t k = below(n - 2); k > 0; --k) c = t.Next(c);
      const int32_t dd = t.Next(c);
      t.Reverse(b, c);
      lengths.Exchange(d, a, b, c, dd);
      for (int32_t id = 0; id < n; ++id) {
        ASSERT_EQ(lengths.Of(id, t.Next(id)), d.Dist(id, t.Next(id))) << "step " << step << " id " << id;
        ASSERT_EQ(lengths.Of(id, t.Prev(id)), d.Dist(id, t.Prev(id))) << "step " << step << " id " << id;
      }
    }
  }
}

// MayGain may pass over a closing edge only when it cannot pay: for
// gains just above, at and just below the length (by a rounding, by an
// EUC_2D half), it is true whenever g - Dist exceeds the floor, and false
// well short of it.
TEST(KOptTest, MayGainNeverPassesOverAPayingEdge) {
  for (const EdgeMetric metric : {EdgeMetric::Euclidean, EdgeMetric::Euc2D}) {
    TImproveData d = SmallSet(30, 5, true);
    d.Metric = metric;
    if (metric == EdgeMetric::Euc2D)
      for (int32_t i = 0; i < d.N; ++i) {
        d.X[i] = std::floor(d.X[i] * 1e6);
        d.Y[i] = std::floor(d.Y[i] * 1e6);
      }
    for (int32_t a = 0; a < d.N; ++a)
      for (int32_t b = 0; b < d.N; ++b) {
        const double length = d.Dist(a, b);
        for (const double floor : {0.0, 0.5, 3.0, 1e5})
          for (const double off : {-0.5, -1e-9, 0.0, 1e-12, 1e-9, 0.25, 0.5, 1.0}) {
            const double g = floor + length + off * std::max(1.0, length);
            if (g - length > floor) {
              EXPECT_TRUE(d.MayGain(a, b, g, floor)) << a << " " << b << " " << floor << " " << off;
            }
          }
        if (length > (metric == EdgeMetric::Euc2D ? 4 : 1e-3)) {
          EXPECT_FALSE(d.MayGain(a, b, 1 + length / 2, 1));
        }
      }
  }
}

}  // namespace
