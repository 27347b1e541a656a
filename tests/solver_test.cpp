// The route solver: geometry, leader selection, the exact search, the split
// and whole solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

#include "solver/Parallel.h"
#include "solver/SearchBounds.h"
#include "solver/SearchStart.h"
#include "solver/Unit1.h"

namespace {

struct Pt {
  Extended X, Y;
};

class SolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Nodes.clear();
    NodeCount = 0;
    ResetSolverState();
  }
  // Node i at pts[i]; the route starts as the node order.
  static void Load(const std::vector<Pt>& pts) {
    Nodes.assign(pts.size(), TNode{});
    for (size_t i = 0; i < pts.size(); ++i) {
      Nodes[i].X = pts[i].X;
      Nodes[i].Y = pts[i].Y;
    }
    NodeCount = static_cast<int32_t>(pts.size());
    Route.resize(NodeCount);
    std::iota(Route.begin(), Route.end(), 0);
  }
  static Extended RouteLength() {
    Extended total = 0;
    for (int32_t i = 0; i + 1 < NodeCount; ++i) total += Distance(Route[i], Route[i + 1]);
    return total;
  }
  // A valid route: a permutation of all nodes from node 0 to the last node.
  static void ExpectValidRoute() {
    ASSERT_EQ(static_cast<int32_t>(Route.size()), NodeCount);
    if (NodeCount == 0) return;
    EXPECT_EQ(Route.front(), 0);
    EXPECT_EQ(Route.back(), NodeCount - 1);
    inar sorted = Route;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < NodeCount; ++i) ASSERT_EQ(sorted[i], i) << "route is no permutation";
  }
};

TEST_F(SolverTest, DistanceIsSymmetricAndZeroOnItself) {
  Load({{0.1L, 0.7L}, {0.9L, 0.2L}});
  EXPECT_EQ(Distance(0, 0), 0);
  EXPECT_EQ(Distance(0, 1), Distance(1, 0));
  EXPECT_NEAR(static_cast<double>(Distance(0, 1)), std::hypot(0.8, 0.5), 1e-15);
}

TEST_F(SolverTest, AngleAtTable) {
  const Extended pi = 3.14159265358979323846264338327950288L;
  struct Case {
    Extended Bx, By, Expected;
  } cases[] = {{0.75L, 0.5L, 0}, {0, 0.5L, pi}, {0.5L, 1, pi / 2}};
  for (const Case& c : cases) {
    const Extended a = AngleAt(1, 0.5L, 0.5L, 0.5L, c.Bx, c.By);
    EXPECT_NEAR(static_cast<double>(a), static_cast<double>(c.Expected), 1e-15) << c.Bx << "," << c.By;
    EXPECT_EQ(a, AngleAt(c.Bx, c.By, 0.5L, 0.5L, 1, 0.5L)) << "swapping A and B";
  }
  EXPECT_TRUE(std::isnan(AngleAt(0.5L, 0.5L, 0.5L, 0.5L, 1, 1))) << "A on V";
}

TEST_F(SolverTest, CrossingTestCountsOnlyProperCrossings) {
  // Earlier edge is node 0 -> node 1; the new edge runs from node 2 to node 3.
  struct Case {
    const char* Name;
    Pt P, Q, A, B;
    bool Crosses;
  } cases[] = {
      {"proper crossing", {0, 0}, {1, 1}, {1, 0}, {0, 1}, true},
      {"ends on the edge", {0, 0}, {1, 1}, {1, 0}, {0.5L, 0.5L}, false},
      {"overlap on one line", {0, 0}, {0.6L, 0}, {0.8L, 0}, {0.3L, 0}, false},
      {"shared end", {0, 0}, {1, 1}, {1, 1}, {0, 1}, false},
      {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
  };
  for (const Case& c : cases) {
    Load({c.P, c.Q, c.A, c.B});
    EXPECT_EQ(EdgesCross(2, 3, 0, 1), c.Crosses) << c.Name;
  }
}

TEST_F(SolverTest, SelectLeadersFarthestPoint) {
  Load({{0, 0}, {0.5L, 0.1L}, {0.5L, 0.9L}, {0.9L, 0.9L}, {1, 0}});
  SelectLeaders(0, 4, 4);
  EXPECT_EQ(Leaders, (inar{0, 1, 2, 4}));
  EXPECT_EQ(Route, (inar{0, -1, -1, 3, 4}));
}

TEST_F(SolverTest, SelectLeadersTieGoesToLowestPosition) {
  Load({{0, 0.5L}, {0.5L, 1}, {0.5L, 0}, {1, 0.5L}});
  SelectLeaders(0, 3, 3);
  EXPECT_EQ(Leaders, (inar{0, 1, 3}));
  EXPECT_EQ(Route, (inar{0, -1, 2, 3}));
}

TEST_F(SolverTest, SelectLeadersSkipsMarksAndPointsOnLeaders) {
  // Node 1 lies on the first node; node 2 is already marked.
  Load({{0, 0}, {0, 0}, {0.5L, 0.5L}, {0.2L, 0.1L}, {1, 0}});
  Route[2] = -1;
  SelectLeaders(0, 4, 3);
  EXPECT_EQ(Leaders, (inar{0, 3, 4}));
  EXPECT_EQ(Route, (inar{0, 1, -1, -1, 4}));
}

TEST_F(SolverTest, SelectLeadersOnRepeatedPointsMarksFirstFreePositions) {
  Load(std::vector<Pt>(7, Pt{0.5L, 0.5L}));
  SelectLeaders(0, 6, 5);
  EXPECT_EQ(Leaders, (inar{0, 3, 1, 2, 6}));
  EXPECT_EQ(Route, (inar{0, -1, -1, -1, 4, 5, 6}));
}

TEST_F(SolverTest, ExactSearchFindsShortestNonCrossingOrder) {
  Load({{0, 0}, {0, 1}, {1, 1}, {0.3L, 0.5L}, {0.7L, 0.5L}, {1, 0}});
  GroupCount = 6;
  EXPECT_FALSE(SplitSegment(0, 5));
  EXPECT_EQ(Route, (inar{0, 3, 1, 2, 4, 5}));
  EXPECT_NEAR(static_cast<double>(BestLength), 1 + 4 * std::sqrt(0.34), 1e-15);
  EXPECT_EQ(BestOut, &Route);
}

// The module-level form takes K from GroupCount, whatever K the main
// workspace holds: 0 before any solve, or a solve's other K after one.
TEST_F(SolverTest, SplitSegmentReadsGroupCountBeforeAnySolve) {
  for (int32_t stale : {0, 3}) {
    Load({{0, 0}, {0, 1}, {1, 1}, {0.3L, 0.5L}, {0.7L, 0.5L}, {1, 0}});
    MainWorkspace().K = stale;
    GroupCount = 6;
    EXPECT_FALSE(SplitSegment(0, 5)) << "workspace K " << stale;
    EXPECT_EQ(Route, (inar{0, 3, 1, 2, 4, 5})) << "workspace K " << stale;
  }
}

TEST_F(SolverTest, ExactSearchKeepsFirstOrderAmongEqualTotals) {
  // Free nodes on one spot: every order has the same total to the bit, so
  // the first complete path in the order of tries stays recorded: for two
  // free nodes a, b that is b a; for three a, b, c it is c b a.
  struct Case {
    int Free;
    inar Expected;
  } cases[] = {{2, {0, 2, 1, 3}}, {3, {0, 3, 2, 1, 4}}, {4, {0, 4, 3, 2, 1, 5}}};
  for (const Case& c : cases) {
    std::vector<Pt> pts{{0, 0}};
    pts.insert(pts.end(), c.Free, Pt{0.5L, 0.5L});
    pts.push_back({1, 0});
    Load(pts);
    GroupCount = 13;
    EXPECT_FALSE(SplitSegment(0, NodeCount - 1));
    EXPECT_EQ(Route, c.Expected) << c.Free << " free nodes";
  }
}

TEST_F(SolverTest, ShortSegmentsTouchNothing) {
  Load({{0, 0}, {0.5L, 0.9L}, {1, 0}, {0.2L, 0.2L}});
  GroupCount = 4;
  LeaderPos = {7, 7};
  Path = {9};
  BestLength = 42;
  for (int32_t end : {1, 2}) {
    EXPECT_FALSE(SplitSegment(0, end));
    EXPECT_EQ(Route, (inar{0, 1, 2, 3}));
    EXPECT_EQ(LeaderPos, (inar{7, 7}));
    EXPECT_EQ(Path, (inar{9}));
    EXPECT_EQ(BestLength, 42);
    EXPECT_EQ(BestOut, nullptr);
  }
}

TEST_F(SolverTest, SegmentUpToKIsOrderedExactlyInPlace) {
  // Nodes 2..6 form a zigzag between fixed ends 1 and 7; positions outside
  // the segment and LeaderPos stay as they were.
  Load({{0.9L, 0.9L}, {0, 0}, {0.8L, 0}, {0.2L, 0}, {0.6L, 0}, {0.4L, 0}, {0.1L, 0}, {1, 0}, {0.5L, 0.5L}});
  GroupCount = 7;
  LeaderPos = {3, 4};
  EXPECT_FALSE(SplitSegment(1, 7));
  EXPECT_EQ(Route, (inar{0, 1, 6, 3, 5, 4, 2, 7, 8}));
  EXPECT_EQ(LeaderPos, (inar{3, 4}));
  EXPECT_EQ(BestLength, 1);
}

TEST_F(SolverTest, SegmentOfKPlusOneDealsOneNode) {
  Load({{0, 0}, {0.3L, 0.4L}, {0.5L, 0.9L}, {0.31L, 0.41L}, {0.9L, 0.8L}, {1, 0}});
  GroupCount = 5;
  EXPECT_TRUE(SplitSegment(0, 5));
  EXPECT_EQ(Route.front(), 0);
  EXPECT_EQ(Route.back(), 5);
  ASSERT_EQ(LeaderPos.size(), 5u);
  EXPECT_EQ(LeaderPos.front(), 0);
  EXPECT_EQ(LeaderPos.back(), 5);
  EXPECT_TRUE(std::is_sorted(LeaderPos.begin(), LeaderPos.end()));
  EXPECT_EQ(std::adjacent_find(LeaderPos.begin(), LeaderPos.end()), LeaderPos.end());
  // Exactly one gap holds a node: the four gaps span six positions.
  for (int g = 0; g < 4; ++g)
    for (int32_t p = LeaderPos[g]; p <= LeaderPos[g + 1]; ++p) EXPECT_NE(Route[p], -1);
  ExpectValidRoute();
}

TEST_F(SolverTest, KThreeSplitsWithoutSearchAndRatioRule) {
  // Node 2 sits on the inner leader (node 1): its left angle is NaN, so it
  // joins the gap after that leader. Node 3 is nearest the first leader.
  Load({{0, 0}, {0.5L, 0.5L}, {0.5L, 0.5L}, {0.2L, 0.1L}, {1, 0}});
  GroupCount = 3;
  EXPECT_TRUE(SplitSegment(0, 4));
  EXPECT_EQ(Route, (inar{0, 3, 1, 2, 4}));
  EXPECT_EQ(LeaderPos, (inar{0, 2, 4}));
  EXPECT_EQ(BestOut, nullptr) << "K = 3 never searches";
  EXPECT_TRUE(Path.empty());
}

TEST_F(SolverTest, RatioRuleSendsNodeToTheSideWithTheSmallerRatio) {
  // Inner leader (0.5, 0.8); node 2 lies just right of it and nearly on the
  // line to the last leader, so it goes to the gap after the leader; node 3
  // lies near the line to the first leader and goes before it.
  Load({{0, 0}, {0.5L, 0.8L}, {0.6L, 0.65L}, {0.4L, 0.65L}, {1, 0}});
  GroupCount = 3;
  EXPECT_TRUE(SplitSegment(0, 4));
  EXPECT_EQ(Route, (inar{0, 3, 1, 2, 4}));
}

TEST_F(SolverTest, SolveSmallCounts) {
  struct Case {
    std::vector<Pt> Pts;
    inar Route;
    Extended Total;
  } cases[] = {
      {{}, {}, 0},
      {{{0.5L, 0.5L}}, {0}, 0},
      {{{0, 0}, {0.3L, 0.4L}}, {0, 1}, 0.5L},
      {{{0, 0}, {0.3L, 0.4L}, {0, 0}}, {0, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    Load(c.Pts);
    Route = {5, 5, 5, 5, 5};
    GroupCount = 3;
    SolveRoute();
    EXPECT_EQ(Route, c.Route);
    EXPECT_EQ(TotalDistance, c.Total);
  }
}

TEST_F(SolverTest, SolveWithinKIsOneExactSearch) {
  Load({{0, 0}, {0.8L, 0}, {0.2L, 0}, {0.6L, 0}, {1, 0}});
  GroupCount = 5;
  SolveRoute();
  EXPECT_EQ(Route, (inar{0, 2, 3, 1, 4}));
  EXPECT_EQ(TotalDistance, 1);
  EXPECT_TRUE(LeaderPos.empty()) << "nothing was split";
}

std::vector<Pt> Uniform(int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<int> grid(15000, 985000);
  std::vector<Pt> pts(n);
  for (Pt& p : pts) p = {grid(rng) / 1000000.0L, grid(rng) / 1000000.0L};
  return pts;
}

TEST_F(SolverTest, DegenerateSetsGiveValidRoutes) {
  std::vector<std::pair<const char*, std::vector<Pt>>> sets;
  sets.push_back({"all equal", std::vector<Pt>(60, Pt{0.5L, 0.5L})});
  std::vector<Pt> line, grid, repeated;
  for (int i = 0; i < 80; ++i) line.push_back({(i * 37 % 80) / 80.0L, (i * 37 % 80) / 160.0L});
  for (int i = 0; i < 100; ++i) grid.push_back({(i % 10) / 10.0L, (i / 10) / 10.0L});
  for (int i = 0; i < 90; ++i) repeated.push_back({(i % 4) / 4.0L, (i % 3) / 3.0L});
  sets.push_back({"collinear", line});
  sets.push_back({"grid", grid});
  sets.push_back({"repeated", repeated});
  for (auto& [name, pts] : sets)
    for (int32_t k : {3, 4, 7, 13}) {
      Load(pts);
      GroupCount = k;
      SolveRoute();
      SCOPED_TRACE(::testing::Message() << name << " K=" << k);
      ExpectValidRoute();
      EXPECT_EQ(TotalDistance, RouteLength());
    }
}

TEST_F(SolverTest, RandomSetsGiveValidRepeatableRoutes) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const int n = static_cast<int>(seed * 7 % 150);
    const int32_t k = 3 + static_cast<int32_t>(seed % 8);
    Load(Uniform(n, seed));
    GroupCount = k;
    SolveRoute();
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " n=" << n << " K=" << k);
    ExpectValidRoute();
    EXPECT_EQ(TotalDistance, RouteLength());
    const inar first = Route;
    const Extended firstTotal = TotalDistance;
    SolveRoute();
    EXPECT_EQ(Route, first);
    EXPECT_EQ(TotalDistance, firstTotal);
  }
}

}  // namespace

namespace {

// Points on a convex arc, handed over shuffled: the only shortest path from
// one end of the arc to the other runs along it. Covers the searches too
// large for the full bound table.
TEST_F(SolverTest, LargeExactSearchFollowsAConvexArc) {
  for (int32_t free : {17, 19, 23}) {
    const int32_t n = free + 2;
    std::vector<int32_t> order(free);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(free));
    std::vector<Pt> pts(n);
    const auto arc = [n](int32_t i) {
      const Extended x = 0.05L + 0.9L * i / (n - 1);
      return Pt{x, 0.2L + 1.5L * (x - 0.5L) * (x - 0.5L)};
    };
    pts[0] = arc(0);
    pts[n - 1] = arc(n - 1);
    for (int32_t i = 0; i < free; ++i) pts[i + 1] = arc(order[i]);
    Load(pts);
    GroupCount = n;
    EXPECT_FALSE(SplitSegment(0, n - 1));
    inar along(n);
    along[0] = 0;
    along[n - 1] = n - 1;
    for (int32_t i = 0; i < free; ++i) along[order[i]] = i + 1;
    EXPECT_EQ(Route, along) << free << " free nodes";
  }
}

// The first upper bound of a search must be the length of a complete path
// from local node 0 through every free node to the last: one below every
// path would only cost a second search, so a kick or a move that loses or
// repeats a node would show nowhere else. On a circle, with the two ends
// next to each other, the shortest such path is the way round (with the
// closing edge it is a tour, and no tour beats the circle's), and the
// iterated search must find it from a shuffled start.
TEST(SearchStartTest, FirstUpperBoundIsACompletePathRoundACircle) {
  for (int32_t free : {15, 40, 61, 98}) {
    SCOPED_TRACE(::testing::Message() << free << " free nodes");
    const int32_t stride = free + 2, last = free + 1;
    std::vector<int32_t> angle(stride);  // local index -> step round the circle
    std::iota(angle.begin(), angle.end(), 0);
    std::shuffle(angle.begin() + 1, angle.end() - 1, std::mt19937(free));
    SearchScratch s;
    s.Free = free;
    s.Dd.resize(static_cast<size_t>(stride) * stride);
    const auto at = [&](int32_t i) {
      const double t = 6.283185307179586 * angle[i] / stride;
      return std::make_pair(0.5 * std::cos(t), 0.5 * std::sin(t));
    };
    for (int32_t a = 0; a < stride; ++a)
      for (int32_t b = 0; b < stride; ++b)
        s.Dd[a * stride + b] = std::hypot(at(a).first - at(b).first, at(a).second - at(b).second);
    const double length = HeuristicLength(s, last, stride);
    ASSERT_EQ(s.Tour.size(), static_cast<size_t>(stride));
    EXPECT_EQ(s.Tour.front(), 0);
    EXPECT_EQ(s.Tour.back(), last);
    std::vector<int32_t> sorted = s.Tour;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < stride; ++i) ASSERT_EQ(sorted[i], i);
    double sum = 0;
    for (int32_t k = 0; k + 1 < stride; ++k) sum += s.Dd[s.Tour[k] * stride + s.Tour[k + 1]];
    EXPECT_EQ(length, sum);
    for (int32_t k = 0; k < stride; ++k) EXPECT_EQ(angle[s.Tour[k]], k);
  }
}

// The search nodes' tree bounds against the shortest finishes themselves
// (every order, by dynamic programming over subsets): a bound above a
// finish would prune the path the plain search records. Each set runs with
// the target at the shortest path (the steps stop where the node would be
// pruned), far above it (every step runs and the penalties grow), and at
// zero; and from the first node and from a free node with the others left.
TEST(SearchBoundsTest, NodeBoundsNeverExceedTheShortestFinish) {
  struct Case {
    const char* Name;
    bool Wide;  // whether the distances mix scales (extended tables, extended trees near the best)
    std::vector<Pt> (*Make)(std::mt19937_64&);
  } cases[] = {
      {"uniform", false,
       [](std::mt19937_64& rng) {
         std::uniform_real_distribution<double> u(0, 1);
         std::vector<Pt> pts(13);
         for (Pt& p : pts) p = {u(rng), u(rng)};
         return pts;
       }},
      {"repeated spots and a line", false,
       [](std::mt19937_64& rng) {
         std::vector<Pt> pts;
         for (int i = 0; i < 13; ++i) pts.push_back({0.125 * (rng() % 5), i % 3 == 0 ? 0.5 : 0.25 * (rng() % 2)});
         return pts;
       }},
      {"a cluster 1e-9 across", true,
       [](std::mt19937_64& rng) {
         std::uniform_real_distribution<double> u(0, 1);
         std::vector<Pt> pts(13);
         for (size_t i = 0; i < pts.size(); ++i)
           pts[i] = i % 2 ? Pt{0.3 + 1e-9 * u(rng), 0.7 + 1e-9 * u(rng)} : Pt{u(rng), u(rng)};
         return pts;
       }},
  };
  std::mt19937_64 rng(31);
  for (const Case& c : cases)
    for (int round = 0; round < 4; ++round) {
      const std::vector<Pt> pts = c.Make(rng);
      Nodes.assign(pts.size(), TNode{});
      for (size_t i = 0; i < pts.size(); ++i) Nodes[i].X = pts[i].X, Nodes[i].Y = pts[i].Y;
      NodeCount = static_cast<int32_t>(pts.size());
      const int32_t stride = NodeCount, last = stride - 1, m = stride - 2;
      SearchScratch s;
      s.Free = m;
      s.D.resize(static_cast<size_t>(stride) * stride);
      for (int32_t a = 0; a < stride; ++a)
        for (int32_t b = 0; b < stride; ++b) s.D[a * stride + b] = Distance(a, b);
      ASSERT_TRUE(PrepareScaledDistances(s, stride));
      ASSERT_EQ(s.WideTable, c.Wide) << c.Name;
      // finish[mask][v]: the shortest path from v through the other free
      // nodes of mask to the last node, in scaled units.
      const auto d = [&](int32_t a, int32_t b) { return s.D[a * stride + b] * s.Up * s.Up2; };
      std::vector<Extended> finish((size_t{1} << m) * stride, ExtInfinity);
      for (uint32_t mask = 1; mask < (1u << m); ++mask)
        for (int32_t v = 1; v <= m; ++v) {
          if (!(mask >> (v - 1) & 1)) continue;
          const uint32_t rest = mask & ~(1u << (v - 1));
          Extended& f = finish[mask * stride + v];
          if (rest == 0) f = d(v, last);
          for (int32_t w = 1; w <= m; ++w)
            if (rest >> (w - 1) & 1) f = std::min(f, d(v, w) + finish[rest * stride + w]);
        }
      const uint32_t all = (1u << m) - 1;
      Extended shortest = ExtInfinity;
      for (int32_t v = 1; v <= m; ++v) shortest = std::min(shortest, d(0, v) + finish[all * stride + v]);
      RootPenalties(s, last, stride, static_cast<double>(shortest));
      s.Rest.resize(static_cast<size_t>(stride) * stride);
      for (const double scale : {1.0, 4.0, 0.0})
        for (const int32_t u : {0, 5}) {
          SCOPED_TRACE(::testing::Message() << c.Name << " round " << round << " target x" << scale << " from " << u);
          std::vector<int32_t> cands;
          uint32_t mask = 0;
          for (int32_t v = 1; v <= m; ++v)
            if (v != u) cands.push_back(v), mask |= 1u << (v - 1);
          std::vector<double> pi(s.Pi.begin(), s.Pi.begin() + stride);
          double* rest = s.Rest.data();
          NodeBounds(s, u, cands.data(), static_cast<int32_t>(cands.size()), last, stride, pi.data(),
                     scale * static_cast<double>(shortest), rest);
          double node = INFINITY;
          for (const int32_t v : cands) {
            EXPECT_LE(rest[v], finish[mask * stride + v]) << "free node " << v;
            node = std::min(node, s.Dd[u * stride + v] + rest[v]);
          }
          // Not a vacuous bound: where the steps chase the shortest path
          // from the first node, the tree comes close to it.
          if (scale == 1 && u == 0) {
            EXPECT_GT(node, 0.8 * static_cast<double>(shortest));
          }
        }
    }
}

}  // namespace

namespace {

// Solves pts with the given threads, long loops cut into small chunks so
// that the first splits use their threads too.
class ThreadedSolve : public SolverTest {
 protected:
  void TearDown() override {
    BeforeBufferGrowth = nullptr;
    SolverHooks.ReportProgress = nullptr;
    SolverThreads = 0;
    ParallelLoopMin = SavedLoopMin;
  }
  static void Solve(const std::vector<Pt>& pts, int32_t k, int32_t threads) {
    Load(pts);
    GroupCount = k;
    SolverThreads = threads;
    ParallelLoopMin = 50;
    SolveThread();
  }
  const int32_t SavedLoopMin = ParallelLoopMin;
};

// The allocation-failure seam: the FailAt-th buffer growth made on a thread
// other than the test's own throws, as an exhausted heap would. The test's
// thread dawdles at its own growths so that the helpers get segments even
// when the machine is busy.
std::thread::id TestThread;
std::atomic<int> HelperGrowths{0};
int FailAt = 0;
void FailOnHelperThread() {
  if (std::this_thread::get_id() == TestThread) {
    if (HelperGrowths < FailAt) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } else if (++HelperGrowths == FailAt) {
    throw std::bad_alloc();
  }
}

// Out of memory inside a helper thread: the solve ends with its reason and
// no route, the nodes as they were, and the next solve works.
TEST_F(ThreadedSolve, AllocationFailureOnAHelperThreadEndsTheSolveCleanly) {
  const std::vector<Pt> pts = Uniform(10000, 7);
  Solve(pts, 5, 1);
  ASSERT_EQ(SolveError, nullptr);
  const inar expected = Route;
  for (int32_t threads : {2, 3, 4})
    for (int failAt : {1, 4}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, growth " << failAt);
      TestThread = std::this_thread::get_id();
      HelperGrowths = 0;
      FailAt = failAt;
      BeforeBufferGrowth = FailOnHelperThread;
      Solve(pts, 5, threads);
      BeforeBufferGrowth = nullptr;
      EXPECT_GE(HelperGrowths.load(), failAt) << "no helper thread grew a buffer";
      EXPECT_STREQ(SolveError, "Out of memory");
      EXPECT_TRUE(Route.empty());
      ASSERT_EQ(Nodes.size(), pts.size());
      for (size_t i = 0; i < pts.size(); ++i) ASSERT_TRUE(Nodes[i].X == pts[i].X && Nodes[i].Y == pts[i].Y);
      SolveThread();
      EXPECT_EQ(SolveError, nullptr);
      EXPECT_EQ(Route, expected);
    }
}

// Every helper is joined before the first failure (in chunk order) reaches
// the caller; a throw with helpers still running would end the program.
TEST(ParallelForTest, FailureInAChunkReachesTheCallerAfterEveryChunkRan) {
  inar leaders, leaderPos, path;
  Extended bestLength = 0;
  inar* bestOut = nullptr;
  int32_t targetDepth = 0;
  SolverWorkspace w(leaders, leaderPos, path, bestLength, bestOut, targetDepth);
  w.InnerThreads = 4;
  const int32_t count = ParallelLoopMin + 4;
  for (int32_t failing : {0, 2, 3}) {
    std::atomic<int> ran{0};
    try {
      ParallelFor(w, count, [&](int32_t chunk, int32_t, int32_t) {
        ++ran;
        if (chunk == failing || chunk == 3) throw std::runtime_error("chunk " + std::to_string(chunk));
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), "chunk " + std::to_string(failing));
    }
    EXPECT_EQ(ran.load(), 4);
  }
}

struct Report {
  int32_t Pass;
  int64_t Settled, Total;
};
std::vector<Report> Reports;
void Record(int32_t pass, int64_t settled, int64_t total) { Reports.push_back({pass, settled, total}); }

// Passes count up from 1, the settled count never falls and ends at the
// node count; the route is the one solved without the hook.
TEST_F(ThreadedSolve, ProgressCountsPassesAndSettledPositions) {
  struct Case {
    int N;
    int32_t K, Threads;
    size_t AtLeast;  // reports a solve of this size must make
  } cases[] = {{2, 3, 1, 1}, {9, 13, 1, 1}, {500, 3, 1, 6}, {4000, 13, 2, 3}, {4000, 7, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n=" << c.N << " K=" << c.K);
    const std::vector<Pt> pts = Uniform(c.N, c.N);
    Solve(pts, c.K, c.Threads);
    const inar plain = Route;
    Reports.clear();
    SolverHooks.ReportProgress = Record;
    Solve(pts, c.K, c.Threads);
    SolverHooks.ReportProgress = nullptr;
    EXPECT_EQ(Route, plain);
    ASSERT_GE(Reports.size(), c.AtLeast);
    for (size_t i = 0; i < Reports.size(); ++i) {
      EXPECT_EQ(Reports[i].Pass, static_cast<int32_t>(i + 1));
      EXPECT_EQ(Reports[i].Total, c.N);
      if (i > 0) {
        EXPECT_GE(Reports[i].Settled, Reports[i - 1].Settled);
      }
    }
    EXPECT_EQ(Reports.back().Settled, c.N);
    if (c.N > 2 * c.K) {
      EXPECT_LT(Reports.front().Settled, c.N);
    }
  }
}

// Scaling every coordinate by a power of two scales every distance exactly
// and keeps every comparison, so the route stays; the scales reach past
// both ends of the range the double filters take, onto the extended path.
TEST_F(ThreadedSolve, RouteStaysWhenCoordinatesAreScaledByPowersOfTwo) {
  std::vector<Pt> pts = Uniform(1500, 3);
  for (int i = 0; i < 300; ++i) pts[i * 5] = pts[i * 5 + 1];               // repeated points: ties everywhere
  for (int i = 0; i < 40; ++i) pts[1000 + i] = {0.25L + i / 80.0L, 0.5L};  // a run on one line
  for (int32_t k : {3, 8, 13}) {
    Solve(pts, k, 2);
    const inar plain = Route;
    for (int exponent : {-450, -350, 450, 520}) {
      SCOPED_TRACE(::testing::Message() << "K=" << k << " scale 2^" << exponent);
      std::vector<Pt> scaled = pts;
      for (Pt& p : scaled) p = {std::ldexp(p.X, exponent), std::ldexp(p.Y, exponent)};
      Solve(scaled, k, 2);
      EXPECT_EQ(Route, plain);
    }
  }
}

}  // namespace
