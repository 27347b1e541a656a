// Alpha values against a plain computation: Prim's tree over the whole
// cost matrix (non-edges infinite), then the longest edge on each tree
// path by a walk from every node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "improve/Alpha.h"

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();

uint64_t Step(uint64_t& s) {
  s = s * 6364136223846793005ull + 1442695040888963407ull;
  return s >> 33;
}

// Points on a grid of `side` x `side` spots (small sides give many equal
// lengths and, with more points than spots, duplicates).
TImproveData Points(int32_t n, int32_t side, uint64_t seed) {
  TImproveData d;
  d.N = n;
  uint64_t s = seed;
  for (int32_t i = 0; i < n; ++i) {
    d.X.push_back(static_cast<double>(Step(s) % side) / side);
    d.Y.push_back(static_cast<double>(Step(s) % side) / side);
  }
  return d;
}

// Every pair's alpha by the plain method over g's edges (pi added).
std::vector<std::vector<double>> PlainAlphas(const TAlphaGraph& g, const std::vector<double>& pi) {
  const int32_t n = g.N;
  std::vector<std::vector<double>> c(n, std::vector<double>(n, Inf));
  for (size_t e = 0; e < g.U.size(); ++e)
    c[g.U[e]][g.V[e]] = c[g.V[e]][g.U[e]] = g.Cost[e] + pi[g.U[e]] + pi[g.V[e]];
  // Prim, a new tree wherever the graph has no edge left to the trees so far.
  std::vector<int32_t> parent(n, -1);
  std::vector<double> key(n, Inf);
  std::vector<bool> in(n, false);
  key[0] = -Inf;
  std::vector<std::vector<int32_t>> tree(n);
  for (int32_t round = 0; round < n; ++round) {
    int32_t u = -1;
    for (int32_t v = 0; v < n; ++v)
      if (!in[v] && (u < 0 || key[v] < key[u])) u = v;
    in[u] = true;
    if (parent[u] >= 0) {
      tree[u].push_back(parent[u]);
      tree[parent[u]].push_back(u);
    }
    for (int32_t v = 0; v < n; ++v)
      if (!in[v] && c[u][v] < key[v]) {
        key[v] = c[u][v];
        parent[v] = u;
      }
  }
  std::vector<std::vector<double>> alpha(n, std::vector<double>(n, Inf));
  for (int32_t from = 0; from < n; ++from) {
    std::vector<double> longest(n, -Inf);
    std::vector<int32_t> stack{from}, seen(n, 0);
    seen[from] = 1;
    while (!stack.empty()) {
      const int32_t u = stack.back();
      stack.pop_back();
      for (const int32_t v : tree[u])
        if (!seen[v]) {
          seen[v] = 1;
          longest[v] = std::max(longest[u], c[u][v]);
          stack.push_back(v);
        }
    }
    for (int32_t to = 0; to < n; ++to)
      if (to != from && c[from][to] < Inf) alpha[from][to] = c[from][to] - longest[to];
  }
  return alpha;
}

TAlphaGraph Complete(const TImproveData& d) {
  TAlphaGraph g;
  g.N = d.N;
  for (int32_t a = 0; a < d.N; ++a)
    for (int32_t b = a + 1; b < d.N; ++b) {
      g.U.push_back(a);
      g.V.push_back(b);
      g.Cost.push_back(d.Dist(a, b));
    }
  return g;
}

struct TCase {
  int32_t N, Side;
  bool Sparse;     // the neighbour graph, else every pair
  int32_t Ascent;  // steps of the ascent before the alphas
};
const TCase Cases[] = {
    {2, 1000, false, 0},     {3, 1000, false, 0},    {12, 1000000, false, 0},
    {12, 3, false, 0},  // 3x3 spots: duplicates
    {40, 1000000, false, 0}, {40, 5, false, 0},      {40, 1000000, false, 20},
    {40, 5, false, 20},      {60, 1000000, true, 0}, {60, 4, true, 0},
    {60, 1000000, true, 20}, {200, 12, true, 20},
};

std::string Name(const TCase& c, uint64_t seed) {
  return std::to_string(c.N) + " points on " + std::to_string(c.Side) + "^2 spots, " +
         (c.Sparse ? "sparse" : "complete") + ", ascent " + std::to_string(c.Ascent) + ", seed " +
         std::to_string(seed);
}
}  // namespace

TEST(AlphaTest, EdgeAlphasMatchThePlainComputation) {
  for (const TCase& c : Cases)
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(Name(c, seed));
      const TImproveData d = Points(c.N, c.Side, seed);
      const TAlphaGraph g = c.Sparse ? NeighbourGraph(d, 8, 1) : Complete(d);
      if (c.Sparse) {
        std::set<std::pair<int32_t, int32_t>> once;
        for (size_t e = 0; e < g.U.size(); ++e) {
          ASSERT_NE(g.U[e], g.V[e]);
          ASSERT_TRUE(once.insert(std::minmax(g.U[e], g.V[e])).second) << "edge listed twice";
        }
      }
      std::vector<double> pi = AscentPenalties(g, c.Ascent);
      ASSERT_EQ(pi.size(), static_cast<size_t>(c.N));
      // The ascent keeps the penalties of its best bound: on points in
      // general position some step beats the plain tree.
      if (c.Ascent > 0 && c.Side >= 1000) {
        EXPECT_TRUE(std::any_of(pi.begin(), pi.end(), [](double p) { return p != 0; }))
            << "the ascent moved nothing";
      }
      const std::vector<double> alpha = EdgeAlphas(g, pi);
      const std::vector<std::vector<double>> plain = PlainAlphas(g, pi);
      ASSERT_EQ(alpha.size(), g.U.size());
      for (size_t e = 0; e < alpha.size(); ++e) {
        // The same sums of the same doubles: exact, ties included.
        EXPECT_EQ(alpha[e], plain[g.U[e]][g.V[e]]) << "edge " << g.U[e] << "-" << g.V[e];
        EXPECT_GE(alpha[e], 0);
      }
    }
}

TEST(AlphaTest, CandidatesAreValidOrderedAndRepeat) {
  for (const TCase& c : Cases) {
    if (c.N < 12) continue;
    SCOPED_TRACE(Name(c, 1));
    const TImproveData d = Points(c.N, c.Side, 1);
    const int32_t count = 5;
    const TAlphaGraph g = c.Sparse ? NeighbourGraph(d, 8, 1) : Complete(d);
    const std::vector<double> alpha = EdgeAlphas(g, AscentPenalties(g, c.Ascent));
    const std::vector<int32_t> near = AlphaCandidates(g, alpha, count);
    ASSERT_EQ(near.size(), static_cast<size_t>(c.N) * count);
    // Another build of the graph (on more threads) gives the same lists.
    const TAlphaGraph again = c.Sparse ? NeighbourGraph(d, 8, 4) : Complete(d);
    EXPECT_EQ(AlphaCandidates(again, EdgeAlphas(again, AscentPenalties(again, c.Ascent)), count), near);
    std::vector<std::vector<double>> alphaOf(c.N, std::vector<double>(c.N, -1));
    for (size_t e = 0; e < g.U.size(); ++e) alphaOf[g.U[e]][g.V[e]] = alphaOf[g.V[e]][g.U[e]] = alpha[e];
    for (int32_t i = 0; i < c.N; ++i) {
      const int32_t* list = &near[static_cast<size_t>(i) * count];
      std::set<int32_t> seen;
      for (int32_t k = 0; k < count; ++k) {
        ASSERT_NE(list[k], i);
        ASSERT_GE(alphaOf[i][list[k]], 0) << "not a neighbour in the graph";
        ASSERT_TRUE(seen.insert(list[k]).second) << "listed twice";
        if (k > 0) {
          const double a0 = alphaOf[i][list[k - 1]], a1 = alphaOf[i][list[k]];
          const double d0 = d.Dist(i, list[k - 1]), d1 = d.Dist(i, list[k]);
          EXPECT_TRUE(a0 < a1 || (a0 == a1 && (d0 < d1 || (d0 == d1 && list[k - 1] < list[k]))));
        }
      }
      // Nothing left out beats the last one listed.
      for (int32_t j = 0; j < c.N; ++j)
        if (alphaOf[i][j] >= 0 && !seen.count(j)) {
          const double last = alphaOf[i][list[count - 1]];
          EXPECT_TRUE(alphaOf[i][j] > last ||
                      (alphaOf[i][j] == last && d.Dist(i, j) >= d.Dist(i, list[count - 1])));
        }
    }
  }
}

// The ascent in two halves: the same penalties, and so the same lists, on
// one thread and on two; below its threshold the plain ascent.
TEST(AlphaTest, AscentInPartsIsTheSameOnOneAndTwoThreads) {
  struct TSplit {
    int32_t N, PartsFrom;
    bool Split;
  };
  const TSplit splits[] = {{201, 100, true}, {400, 400, true}, {399, 400, false}};
  for (const TSplit& c : splits) {
    SCOPED_TRACE(std::to_string(c.N) + " points, parts from " + std::to_string(c.PartsFrom));
    const TImproveData d = Points(c.N, 1000000, 7);
    const TAlphaGraph g = NeighbourGraph(d, 8, 1);
    const std::vector<double> one = AscentPenaltiesInParts(g, 30, c.PartsFrom, 1);
    const std::vector<double> two = AscentPenaltiesInParts(g, 30, c.PartsFrom, 2);
    ASSERT_EQ(one.size(), static_cast<size_t>(c.N));
    EXPECT_EQ(one, two);
    const std::vector<double> whole = AscentPenalties(g, 30);
    if (c.Split) {
      // The edges between the halves are out of the ascent, so its trees,
      // and with them the penalties, differ from the whole graph's.
      EXPECT_NE(one, whole);
    } else {
      EXPECT_EQ(one, whole);
    }
    const TAlphaGraph again = NeighbourGraph(d, 8, 2);
    EXPECT_EQ(AlphaCandidates(g, EdgeAlphas(g, one), 5), AlphaCandidates(again, EdgeAlphas(again, two), 5));
  }
}
