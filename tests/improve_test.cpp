// The route improver: a valid route with fixed ends on every input, never
// longer than what it was given, optimal where the optimum is plain, and
// the same route again for the same seed and kick count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "improve/Improve.h"
#include "improve/ImprovePath.h"
#include "improve/MatrixImprove.h"
#include "improve/Merge.h"
#include "improve/Metric.h"
#include "improve/SearchInternals.h"
#include "solver/Threads.h"
#include "solver/Unit1.h"

namespace {

struct Pt {
  Extended X, Y;
};

void Load(const std::vector<Pt>& pts) {
  Nodes.assign(pts.size(), TNode{});
  for (size_t i = 0; i < pts.size(); ++i) {
    Nodes[i].X = pts[i].X;
    Nodes[i].Y = pts[i].Y;
  }
  NodeCount = static_cast<int32_t>(pts.size());
}

Extended Length(const std::vector<int32_t>& route) {
  Extended total = 0;
  for (size_t i = 0; i + 1 < route.size(); ++i) total += Distance(route[i], route[i + 1]);
  return total;
}

// A fixed-seed generator of our own so the point sets are the same everywhere.
struct Lcg {
  uint64_t State;
  double Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(State >> 11) * 0x1.0p-53;
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() * n); }
};

// n points evenly round a circle, in order: node 0 and node n-1 are
// neighbours on it.
void LoadCircle(int32_t n) {
  std::vector<Pt> pts(n);
  for (int32_t i = 0; i < n; ++i) {
    const double a = 6.283185307179586 * i / n;
    pts[i] = {0.5L + 0.4L * std::cos(a), 0.5L + 0.4L * std::sin(a)};
  }
  Load(pts);
}

// Node 0 first, node n-1 last, the rest shuffled.
std::vector<int32_t> ShuffledRoute(int32_t n, uint64_t seed) {
  std::vector<int32_t> route(n);
  std::iota(route.begin(), route.end(), 0);
  Lcg g{seed};
  for (int32_t i = n - 2; i > 1; --i) std::swap(route[i], route[1 + g.Below(i)]);
  return route;
}

// Strips across the square, node 0 first and node n-1 last: a start that
// is long but not random, so the search has moves to make without crossing
// the whole set for each.
std::vector<int32_t> StripRoute() {
  std::vector<int32_t> route = ShuffledRoute(NodeCount, 2);
  auto strip = [](int32_t id) { return static_cast<int>(Nodes[id].Y * 100); };
  std::sort(route.begin() + 1, route.end() - 1, [&strip](int32_t a, int32_t b) {
    return strip(a) != strip(b) ? strip(a) < strip(b) : Nodes[a].X < Nodes[b].X;
  });
  return route;
}

std::vector<Pt> RandomPoints(int32_t n, uint64_t seed) {
  Lcg g{seed};
  std::vector<Pt> pts(n);
  for (auto& p : pts) {
    p.X = g.Next();
    p.Y = g.Next();
  }
  return pts;
}

// A permutation of the input that keeps its first node and, unless closed,
// its last.
void ExpectValid(const std::vector<int32_t>& route, const std::vector<int32_t>& input, bool closed = false) {
  ASSERT_EQ(route.size(), input.size());
  std::vector<int32_t> a = route, b = input;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b) << "not a permutation of the input";
  if (route.empty()) return;
  EXPECT_EQ(route.front(), input.front());
  if (!closed) {
    EXPECT_EQ(route.back(), input.back());
  }
}

struct DegenerateCase {
  std::string Name;
  std::vector<Pt> Pts;
};

std::vector<DegenerateCase> DegenerateCases() {
  std::vector<DegenerateCase> cases = {
      {"none", {}},
      {"one", {{0.5, 0.5}}},
      {"two", {{0.1, 0.2}, {0.9, 0.8}}},
      {"three", {{0.1, 0.2}, {0.9, 0.8}, {0.5, 0.1}}},
      {"four", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
  };
  auto add = [&cases](const std::string& name, int32_t n, auto at) {
    std::vector<Pt> pts(n);
    for (int32_t i = 0; i < n; ++i) pts[i] = at(i);
    cases.push_back({name, pts});
  };
  add("all equal", 60, [](int32_t) { return Pt{0.25, 0.75}; });
  add("two spots", 60, [](int32_t i) { return i % 3 ? Pt{0.1, 0.1} : Pt{0.9, 0.3}; });
  add("collinear", 60, [](int32_t i) { return Pt{(i * 37 % 60) / 60.0L, (i * 37 % 60) / 120.0L}; });
  add("huge", 60, [](int32_t i) { return Pt{1e4000L * (i % 7), -1e4000L * (i % 11)}; });
  add("tiny", 60, [](int32_t i) { return Pt{1e-4000L * (i % 7), 1e-4000L * (i % 11)}; });
  add("beyond double", 60, [](int32_t i) { return Pt{(i % 2) ? 1e4900L : -1e4900L, 1e-4900L * i}; });
  add("one far point", 60, [](int32_t i) { return Pt{i == 30 ? 1e30L : (i % 8) * 0.1L, (i / 8) * 0.1L}; });
  return cases;
}

// Every degenerate input gives a valid route with fixed ends, never longer
// than the input, with and without perturbations.
TEST(ImproveTest, DegenerateInputsGiveValidRoutes) {
  for (const DegenerateCase& c : DegenerateCases()) {
    for (const int64_t kicks : {int64_t{-1}, int64_t{300}}) {
      SCOPED_TRACE(c.Name + (kicks < 0 ? "" : " with kicks"));
      Load(c.Pts);
      const std::vector<int32_t> input = ShuffledRoute(NodeCount, 5);
      std::vector<int32_t> route = input;
      ImproveOptions options;
      options.Kicks = kicks;
      ImproveRoute(route, options);
      ExpectValid(route, input);
      EXPECT_LE(Length(route), Length(input));
    }
  }
}

// Points on a line: the only shortest path from the left end to the right
// end visits them from left to right.
TEST(ImproveTest, ShuffledLineComesOutSorted) {
  std::vector<Pt> pts(200);
  for (int32_t i = 0; i < 200; ++i) pts[i] = {i / 199.0L, 0.5L + i / 400.0L};
  Load(pts);
  std::vector<int32_t> route = ShuffledRoute(200, 11);
  ImproveOptions options;
  options.Kicks = 2000;
  ImproveRoute(route, options);
  std::vector<int32_t> sorted(200);
  std::iota(sorted.begin(), sorted.end(), 0);
  EXPECT_EQ(route, sorted);
}

// Points on a circle, node 0 and node n-1 next to each other: the shortest
// path goes once round the circle the long way.
TEST(ImproveTest, ConvexPolygonComesOutInOrder) {
  const int32_t n = 40;
  LoadCircle(n);
  std::vector<int32_t> route = ShuffledRoute(n, 3);
  ImproveOptions options;
  options.Kicks = 2000;
  ImproveRoute(route, options);
  std::vector<int32_t> sorted(n);
  std::iota(sorted.begin(), sorted.end(), 0);
  EXPECT_EQ(route, sorted);
}

// One crossing: 0 (0,0) -> 1 (2,1) -> 2 (2,0) -> 3 (0,1) crosses itself;
// 0, 2, 1, 3 does not and is shorter.
TEST(ImproveTest, CrossingIsRemoved) {
  Load({{0, 0}, {2, 1}, {2, 0}, {0, 1}});
  std::vector<int32_t> route = {0, 1, 2, 3};
  ASSERT_TRUE(EdgesCross(0, 1, 2, 3));
  ImproveRoute(route, ImproveOptions{});
  EXPECT_EQ(route, (std::vector<int32_t>{0, 2, 1, 3}));
}

// A route that is already the shortest comes back as it was, entry for entry.
TEST(ImproveTest, OptimalRouteIsKept) {
  std::vector<Pt> pts(50);
  for (int32_t i = 0; i < 50; ++i) pts[i] = {i * 0.02L, 0.3L};
  Load(pts);
  std::vector<int32_t> route(50);
  std::iota(route.begin(), route.end(), 0);
  const std::vector<int32_t> input = route;
  ImproveOptions options;
  options.Kicks = 500;
  ImproveRoute(route, options);
  EXPECT_EQ(route, input);
}

// Random points: the local search shortens a shuffled route, perturbations
// never undo that, and a seed with a kick count repeats its route exactly.
TEST(ImproveTest, SeededKicksRepeatAndNeverLengthen) {
  Load(RandomPoints(3000, 17));
  const std::vector<int32_t> input = ShuffledRoute(NodeCount, 23);

  std::vector<int32_t> local = input;
  ImproveRoute(local, ImproveOptions{});
  ExpectValid(local, input);
  EXPECT_LT(Length(local), Length(input) * 0.5L);

  ImproveOptions options;
  options.Seed = 9;
  options.Kicks = 5000;
  std::vector<int32_t> first = input, second = input, other = input;
  ImproveRoute(first, options);
  ImproveRoute(second, options);
  options.Seed = 10;
  ImproveRoute(other, options);
  ExpectValid(first, input);
  EXPECT_EQ(first, second);
  EXPECT_LT(Length(first), Length(local));
  EXPECT_LT(Length(other), Length(local));
  EXPECT_NE(first, other);
}

// Large sets look up their candidates on several threads; the route must
// not depend on how many, nor on whether any thread could be started.
TEST(ImproveTest, SameRouteAtAnyThreadCount) {
  Load(RandomPoints(60000, 31));
  const std::vector<int32_t> input = StripRoute();
  ImproveOptions options;
  options.Kicks = 1000;
  std::vector<int32_t> one = input, three = input, refused = input;
  options.Threads = 1;
  ImprovePath(one, options);
  options.Threads = 3;
  ImprovePath(three, options);
  RefuseThreadStart = [] { return true; };
  ImprovePath(refused, options);
  RefuseThreadStart = nullptr;
  ExpectValid(one, input);
  EXPECT_EQ(one, three);
  EXPECT_EQ(one, refused) << "no thread started";
}

// The progress hook hears the final length, and no more than it should.
double LastReported = -1;
int Reports = 0;
void Record(double, double length) {
  LastReported = length;
  ++Reports;
}

TEST(ImproveTest, ProgressReportsFinalLength) {
  Load(RandomPoints(500, 4));
  std::vector<int32_t> route = ShuffledRoute(NodeCount, 8);
  ImproveOptions options;
  options.Kicks = 100;
  options.Progress = Record;
  ImproveRoute(route, options);
  EXPECT_GE(Reports, 1);
  EXPECT_NEAR(LastReported, static_cast<double>(Length(route)), 1e-9);
}

// The single-path core: every metric, the closed tour, the stop flag and the
// outcome, and a set large enough for the two-level list.

struct MetricCase {
  EdgeMetric Metric;
  double X1, Y1, X2, Y2;
  double Expected;  // worked out by hand from the library's definitions
};

TEST(ImprovePathTest, MetricDistanceMatchesHandValues) {
  const std::vector<MetricCase> cases = {
      {EdgeMetric::Euclidean, 0, 0, 3, 4, 5},
      {EdgeMetric::Euclidean, 1, 1, 2, 2, 1.4142135623730951},
      {EdgeMetric::Euc2D, 0, 0, 3, 4, 5},
      {EdgeMetric::Euc2D, 0, 0, 1, 1, 1},        // 1.414 rounds down
      {EdgeMetric::Euc2D, 0, 0, 1.5, 2, 3},      // 2.5 rounds half up
      {EdgeMetric::Euc2D, 0, 0, 0.5, 0, 1},      // 0.5 rounds half up
      {EdgeMetric::Euc2D, 0, 0, 1.2, 1.6, 2},    // exactly 2
      {EdgeMetric::Euc2D, 0, 0, 1e17, 0, 1e17},  // past the search's inline rounding
      {EdgeMetric::Ceil2D, 0, 0, 1, 1, 2},
      {EdgeMetric::Ceil2D, 0, 0, 3, 4, 5},
      {EdgeMetric::Ceil2D, 0, 0, 0.1, 0, 1},
      {EdgeMetric::Att, 0, 0, 10, 0, 4},         // sqrt(10) = 3.16 rounds to 3, below: 4
      {EdgeMetric::Att, 0, 0, 30, 40, 16},       // sqrt(250) = 15.81 rounds to 16
      {EdgeMetric::Att, 0, 0, 10, 30, 10},       // exactly 10
      {EdgeMetric::Att, 100, 200, 105, 203, 2},  // sqrt(3.4) = 1.84 rounds to 2
      {EdgeMetric::Geo, 0, 0, 0, 1, 112},        // a degree of the equator, 111.3 km, plus one, truncated
      {EdgeMetric::Geo, 0, 0, 1, 0, 112},
      {EdgeMetric::Geo, 55.45, 12.34, 59.20, 18.03, 516},    // 55°45' N 12°34' E to 59°20' N 18°03' E
      {EdgeMetric::Geo, 38.54, -77.02, 51.30, -0.07, 5906},  // minutes of negative degrees too
      {EdgeMetric::Geo, -33.52, 151.13, 35.41, 139.46, 7834},
      {EdgeMetric::Geo, 10, 10, 10, 10, 1},  // the library's +1 holds for equal points as well
  };
  for (const MetricCase& c : cases) {
    SCOPED_TRACE(std::string(MetricName(c.Metric)) + " " + std::to_string(c.X2) + " " + std::to_string(c.Y2));
    EXPECT_DOUBLE_EQ(MetricDistance(c.Metric, c.X1, c.Y1, c.X2, c.Y2), c.Expected);
    EXPECT_DOUBLE_EQ(MetricDistance(c.Metric, c.X2, c.Y2, c.X1, c.Y1), c.Expected);
    // The search weighs edges by its own inline copy of the common metrics.
    TImproveData data;
    data.Metric = c.Metric;
    data.X = {c.X1, c.X2};
    data.Y = {c.Y1, c.Y2};
    EXPECT_DOUBLE_EQ(data.Dist(0, 1), c.Expected);
    EXPECT_DOUBLE_EQ(data.Dist(1, 0), c.Expected);
  }
}

const EdgeMetric AllMetrics[] = {EdgeMetric::Euclidean, EdgeMetric::Euc2D, EdgeMetric::Ceil2D,
                                 EdgeMetric::Att, EdgeMetric::Geo};

// The length the improver judges by: exact for Euclidean, the metric's
// rounded edges on the coordinates as doubles otherwise.
Extended MetricLength(const std::vector<int32_t>& route, EdgeMetric metric, bool closed) {
  if (metric == EdgeMetric::Euclidean) {
    Extended total = Length(route);
    if (closed && route.size() > 1) total += Distance(route.back(), route.front());
    return total;
  }
  std::vector<double> x(Nodes.size()), y(Nodes.size());
  for (size_t i = 0; i < Nodes.size(); ++i) {
    x[i] = static_cast<double>(Nodes[i].X);
    y[i] = static_cast<double>(Nodes[i].Y);
  }
  return MetricRouteLength(metric, x, y, route, closed);
}

// Every degenerate input, open and closed, in every metric: a valid path
// never longer than the input in that metric.
TEST(ImprovePathTest, DegenerateInputsGiveValidPathsInEveryMetric) {
  std::vector<DegenerateCase> cases = DegenerateCases();
  std::vector<Pt> grid;
  for (int32_t i = 0; i < 64; ++i) grid.push_back({(i % 8) * 1.0L, (i / 8) * 1.0L});
  cases.push_back({"unit grid", grid});
  std::vector<Pt> wide;
  for (int32_t i = 0; i < 50; ++i) wide.push_back({(i * 17 % 50) * 3000.0L, (i * 31 % 50) * 10.0L});
  cases.push_back({"wide spread", wide});
  for (const DegenerateCase& c : cases) {
    Load(c.Pts);
    const std::vector<int32_t> input = ShuffledRoute(NodeCount, 5);
    for (const EdgeMetric metric : AllMetrics) {
      for (const bool closed : {false, true}) {
        for (const int64_t kicks : {int64_t{-1}, int64_t{200}}) {
          SCOPED_TRACE(c.Name + " " + MetricName(metric) + (closed ? " closed" : " open") +
                       (kicks < 0 ? "" : " with kicks"));
          std::vector<int32_t> route = input;
          ImproveOptions options;
          options.Metric = metric;
          options.Closed = closed;
          options.Kicks = kicks;
          EXPECT_EQ(ImprovePath(route, options), ImproveOutcome::Finished);
          ExpectValid(route, input, closed);
          const Extended before = MetricLength(input, metric, closed);
          // Coordinates a double cannot hold have no length in the rounded
          // metrics: the input comes back as it was.
          if (std::isfinite(before))
            EXPECT_LE(MetricLength(route, metric, closed), before);
          else
            EXPECT_EQ(route, input);
        }
      }
    }
  }
}

// Closed, the shortest tour of a convex polygon goes round it; it starts at
// the input's first node, in either direction.
TEST(ImprovePathTest, ClosedPolygonComesOutRoundFromTheFirstNode) {
  const int32_t n = 40;
  LoadCircle(n);
  std::vector<int32_t> route = ShuffledRoute(n, 3);
  std::swap(route[0], route[17]);  // start in the middle of the circle's order
  const int32_t first = route[0];
  ImproveOptions options;
  options.Closed = true;
  options.Kicks = 2000;
  ImprovePath(route, options);
  ASSERT_EQ(route[0], first);
  const bool up = route[1] == (first + 1) % n;
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(route[i], (first + (up ? i : n - i)) % n) << "at " << i;
}

// Random points on a 10000-wide square: in every metric, open and closed, a
// seed and a kick count repeat their path, which is shorter than the input.
TEST(ImprovePathTest, SeededKicksRepeatInEveryMetricOpenAndClosed) {
  std::vector<Pt> pts = RandomPoints(1500, 71);
  // GEO reads degrees: keep its points within 60 of them.
  for (Pt& p : pts) {
    p.X *= 10000;
    p.Y *= 10000;
  }
  for (const EdgeMetric metric : AllMetrics) {
    std::vector<Pt> scaled = pts;
    if (metric == EdgeMetric::Geo)
      for (Pt& p : scaled) {
        p.X /= 200;
        p.Y /= 200;
      }
    Load(scaled);
    const std::vector<int32_t> input = ShuffledRoute(NodeCount, 13);
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(MetricName(metric)) + (closed ? " closed" : " open"));
      ImproveOptions options;
      options.Metric = metric;
      options.Closed = closed;
      options.Seed = 3;
      options.Kicks = 1500;
      std::vector<int32_t> first = input, second = input;
      EXPECT_EQ(ImprovePath(first, options), ImproveOutcome::Finished);
      ImprovePath(second, options);
      ExpectValid(first, input, closed);
      EXPECT_EQ(first, second);
      EXPECT_LT(MetricLength(first, metric, closed), MetricLength(input, metric, closed) * 0.5L);
    }
  }
}

// The outcome says what ended a run: its own end, its time, or the stop
// flag, set before the run or while it runs; the path stays valid and no
// longer than the input whatever cut it.
TEST(ImprovePathTest, OutcomeTellsWhatEndedTheRun) {
  Load(RandomPoints(20000, 91));
  const std::vector<int32_t> input = ShuffledRoute(NodeCount, 4);
  struct Case {
    std::string Name;
    int64_t Kicks;
    double Seconds;
    int StopAfterMs;  // < 0: never; 0: before the run
    ImproveOutcome Expected;
  };
  constexpr int64_t Endless = int64_t{1} << 50;
  const std::vector<Case> cases = {
      {"kicks run out", 50, 0, -1, ImproveOutcome::Finished},
      {"time runs out on a run by time", -1, 0.3, -1, ImproveOutcome::Finished},
      {"time cuts a run by kicks", Endless, 0.3, -1, ImproveOutcome::TimeUp},
      {"stopped before", Endless, 0, 0, ImproveOutcome::Stopped},
      {"stopped while searching", Endless, 60, 100, ImproveOutcome::Stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::atomic<bool> stop{c.StopAfterMs == 0};
    ImproveOptions options;
    options.Kicks = c.Kicks;
    options.Seconds = c.Seconds;
    options.Stop = &stop;
    std::thread stopper;
    if (c.StopAfterMs > 0)
      stopper = std::thread([&stop, &c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.StopAfterMs));
        stop = true;
      });
    std::vector<int32_t> route = input;
    EXPECT_EQ(ImprovePath(route, options), c.Expected);
    if (stopper.joinable()) stopper.join();
    ExpectValid(route, input, false);
    EXPECT_LE(Length(route), Length(input));
    if (c.StopAfterMs == 0) {
      EXPECT_EQ(route, input);
    }
  }
}

// Above a few thousand nodes a run by count of enough kicks follows each
// kick with Lin-Kernighan chains unless the candidate lengths mostly tie
// (a grid): either way a seed and a count repeat their route, open and
// closed, and the kicks never lengthen the local search's route.
TEST(ImproveTest, MidSizeKickRunsRepeatWithAndWithoutChains) {
  std::vector<Pt> grid;
  for (int32_t i = 0; i < 6400; ++i) grid.push_back({(i % 80) * 1.0L, (i / 80) * 1.0L});
  struct Case {
    std::string Name;
    std::vector<Pt> Points;
  };
  const std::vector<Case> cases = {{"random points", RandomPoints(6000, 29)}, {"grid", grid}};
  for (const Case& c : cases) {
    Load(c.Points);
    const std::vector<int32_t> input = ShuffledRoute(NodeCount, 5);
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(c.Name + (closed ? " closed" : " open"));
      ImproveOptions options;
      options.Closed = closed;
      std::vector<int32_t> local = input;
      ImproveRoute(local, options);
      options.Kicks = NodeCount / 2;
      std::vector<int32_t> first = input, second = input;
      ImproveRoute(first, options);
      ImproveRoute(second, options);
      ExpectValid(first, input, closed);
      EXPECT_EQ(first, second);
      // On the grid the kicks may move to another tour of the same length,
      // whose sum rounds differently.
      const Extended localLength = MetricLength(local, EdgeMetric::Euclidean, closed);
      EXPECT_LE(MetricLength(first, EdgeMetric::Euclidean, closed), localLength * (1 + 1e-12L));
    }
  }
}

// From 50000 nodes the tour is a two-level list: open and closed, valid,
// shorter, and the same path for the same seed.
// A path with more fixed edges (as a region's runs of a route are
// searched): every linked pair is still joined afterwards, and the path is
// valid and no longer. Points round a circle, where the search would
// otherwise close up the order round it: a linked chord across the circle
// stays.
TEST(ImprovePathTest, LinkedEdgesStay) {
  LoadCircle(40);
  struct TLinkCase {
    const char* Name;
    std::vector<int32_t> Linked;  // i: path[i]-path[i+1] stays
  };
  const std::vector<int32_t> input = ShuffledRoute(40, 11);
  const TLinkCase cases[] = {
      {"none", {}},
      {"one", {17}},
      {"every third", {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}},
      {"runs", {4, 5, 6, 7, 20, 21, 30}},
      {"first and last", {0, 37}},
  };
  for (const TLinkCase& c : cases)
    for (const int64_t kicks : {int64_t{0}, int64_t{300}}) {
      SCOPED_TRACE(std::string(c.Name) + (kicks ? " with kicks" : ""));
      std::vector<uint8_t> linked(input.size(), 0);
      for (const int32_t i : c.Linked) linked[i] = 1;
      ImproveOptions options;
      options.Kicks = kicks;
      std::vector<int32_t> path = input;
      ImprovePathWithLinks(path, linked, options);
      ExpectValid(path, input);
      EXPECT_LT(Length(path), Length(input));
      std::vector<int32_t> at(path.size());
      for (size_t k = 0; k < path.size(); ++k) at[path[k]] = static_cast<int32_t>(k);
      for (const int32_t i : c.Linked)
        EXPECT_EQ(std::abs(at[input[i]] - at[input[i + 1]]), 1)
            << input[i] << "-" << input[i + 1] << " broken";
    }
}

TEST(ImprovePathTest, LargeSetsOnTheTwoLevelList) {
  Load(RandomPoints(60000, 37));
  const std::vector<int32_t> input = StripRoute();
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    ImproveOptions options;
    options.Closed = closed;
    options.Kicks = 3000;
    std::vector<int32_t> first = input, second = input;
    ImprovePath(first, options);
    ImprovePath(second, options);
    ExpectValid(first, input, closed);
    EXPECT_EQ(first, second);
    EXPECT_LT(MetricLength(first, EdgeMetric::Euclidean, closed),
              MetricLength(input, EdgeMetric::Euclidean, closed) * 0.95L);
  }
}

}  // namespace

// The driver for every core: a route long enough to be cut into stretches
// (lowered with StretchNodes so the sets stay small) on several threads.
namespace {

// Rows across the square, left to right: long, but with its moves nearby,
// as a solver's route has them.
std::vector<int32_t> StripRoute(int32_t n, uint64_t seed) {
  std::vector<int32_t> route = ShuffledRoute(n, seed);
  auto strip = [](int32_t id) { return static_cast<int>(Nodes[id].Y * 40); };
  std::sort(route.begin() + 1, route.end() - 1, [&strip](int32_t a, int32_t b) {
    return strip(a) != strip(b) ? strip(a) < strip(b) : Nodes[a].X < Nodes[b].X;
  });
  return route;
}

Extended TourLength(const std::vector<int32_t>& route, bool closed) {
  Extended total = Length(route);
  if (closed && route.size() > 1) total += Distance(route.back(), route.front());
  return total;
}

// With 1, 2 and 3 threads, and with every thread start refused, the cut
// route is valid, shorter, and the same route every time: the cut and each
// stretch's seed and kicks depend on the route alone.
TEST(ImproveStretchesTest, CutRouteIsValidShorterAndSameAtAnyThreadCount) {
  Load(RandomPoints(4000, 41));
  const std::vector<int32_t> input = StripRoute(NodeCount, 3);
  for (const bool closed : {false, true}) {
    for (const int64_t kicks : {int64_t{-1}, int64_t{3000}}) {
      SCOPED_TRACE(std::string(closed ? "closed" : "open") + (kicks < 0 ? "" : " with kicks"));
      ImproveOptions options;
      options.StretchNodes = 500;
      options.Kicks = kicks;
      options.Seed = 7;
      options.Closed = closed;
      std::vector<int32_t> first;
      for (const int32_t threads : {1, 2, 3}) {
        options.Threads = threads;
        std::vector<int32_t> route = input;
        EXPECT_EQ(ImproveRoute(route, options), ImproveOutcome::Finished);
        ExpectValid(route, input, closed);
        EXPECT_LT(TourLength(route, closed), TourLength(input, closed) * 0.9L);
        if (threads == 1) {
          first = route;
        } else {
          EXPECT_EQ(route, first) << threads << " threads";
        }
      }
      // Every thread start refused: the calling thread does all the work.
      static int refusals;
      refusals = 0;
      RefuseThreadStart = [] { return ++refusals > 0; };
      std::vector<int32_t> refused = input;
      EXPECT_EQ(ImproveRoute(refused, options), ImproveOutcome::Finished);
      RefuseThreadStart = nullptr;
      EXPECT_GT(refusals, 0);
      EXPECT_EQ(refused, first) << "no thread started";
    }
  }
}

// Cut into stretches of a few nodes, the degenerate sets still give valid
// routes, never longer, the same on one thread as on three.
// A run by count whose time limit has passed before any perturbation still
// gives every stretch, and the seams, their local search: the route is the
// one of the local search alone, never the solver's route left as it was.
TEST(ImproveStretchesTest, TimeLimitLeavesNoStretchUnsearched) {
  Load(RandomPoints(4000, 43));
  const std::vector<int32_t> input = StripRoute(NodeCount, 5);
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    ImproveOptions options;
    options.StretchNodes = 500;
    options.Closed = closed;
    options.Threads = 2;
    std::vector<int32_t> alone = input;
    EXPECT_EQ(ImproveRoute(alone, options), ImproveOutcome::Finished);
    options.Kicks = 1000000000;
    options.Seconds = 1e-9;
    std::vector<int32_t> cut = input;
    EXPECT_EQ(ImproveRoute(cut, options), ImproveOutcome::TimeUp);
    ExpectValid(cut, input, closed);
    EXPECT_EQ(cut, alone);
  }
}

TEST(ImproveStretchesTest, DegenerateInputsCutIntoStretches) {
  for (const DegenerateCase& c : DegenerateCases()) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(c.Name + (closed ? " closed" : " open"));
      Load(c.Pts);
      const std::vector<int32_t> input = ShuffledRoute(NodeCount, 5);
      ImproveOptions options;
      options.StretchNodes = 5;
      options.Kicks = 200;
      options.Closed = closed;
      std::vector<int32_t> one = input, three = input;
      options.Threads = 1;
      ImproveRoute(one, options);
      options.Threads = 3;
      ImproveRoute(three, options);
      ExpectValid(one, input, closed);
      EXPECT_EQ(one, three);
      EXPECT_LE(TourLength(one, closed), TourLength(input, closed));
      // By time the second round cuts regions of a few nodes.
      ImproveOptions timed;
      timed.StretchNodes = 5;
      timed.Seconds = 0.05;
      timed.Threads = 2;
      timed.Closed = closed;
      std::vector<int32_t> route = input;
      ImproveRoute(route, timed);
      ExpectValid(route, input, closed);
      EXPECT_LE(TourLength(route, closed), TourLength(input, closed));
    }
  }
}

// A stop, set before the run or while its threads are busy, ends the run
// with a valid route no longer than the input, and says so.
TEST(ImproveStretchesTest, StopEndsEveryThreadWithAValidRoute) {
  Load(RandomPoints(20000, 43));
  const std::vector<int32_t> input = StripRoute(NodeCount, 9);
  for (const int32_t delayMs : {-1, 200}) {
    SCOPED_TRACE(delayMs < 0 ? "stopped before" : "stopped while running");
    std::atomic<bool> stop{delayMs < 0};
    ImproveOptions options;
    options.Seconds = 60;  // only the stop ends it
    options.StretchNodes = 2000;
    options.Threads = 2;
    options.Stop = &stop;
    std::vector<int32_t> route = input;
    std::thread stopper([&stop, delayMs] {
      if (delayMs < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      stop = true;
    });
    const ImproveOutcome outcome = ImproveRoute(route, options);
    stopper.join();
    EXPECT_EQ(outcome, ImproveOutcome::Stopped);
    ExpectValid(route, input);
    if (delayMs < 0) {
      EXPECT_EQ(route, input);
    } else {
      EXPECT_LT(Length(route), Length(input));
    }
  }
}

// By time, the rounds after the first cut the route by region: a region's
// runs of the route are searched as one path, linked where the route leaves
// the region, and the regions searched side by side are joined into one
// route again. From rows across the square (a few runs a region) and from a
// shuffled route (runs of a node or two), open and closed, on one thread
// and two: one valid route, shorter than the input.
TEST(ImproveStretchesTest, TimedRunsCutByRegionGiveOneValidRoute) {
  Load(RandomPoints(4000, 59));
  for (const bool rows : {true, false}) {
    const std::vector<int32_t> input = rows ? StripRoute(NodeCount, 3) : ShuffledRoute(NodeCount, 3);
    for (const bool closed : {false, true})
      for (const int32_t threads : {1, 2}) {
        SCOPED_TRACE(std::string(rows ? "rows" : "shuffled") + (closed ? " closed, " : " open, ") +
                     std::to_string(threads) + " threads");
        ImproveOptions options;
        options.StretchNodes = 500;
        options.Seconds = 0.3;
        options.Threads = threads;
        options.Closed = closed;
        std::vector<int32_t> route = input;
        ImproveRoute(route, options);
        ExpectValid(route, input, closed);
        EXPECT_LT(TourLength(route, closed), TourLength(input, closed));
      }
  }
}

// The progress hook hears the cut route's final length too.
TEST(ImproveStretchesTest, ProgressReportsFinalLengthOfCutRoute) {
  Load(RandomPoints(3000, 47));
  std::vector<int32_t> route = StripRoute(NodeCount, 4);
  ImproveOptions options;
  options.StretchNodes = 400;
  options.Kicks = 500;
  options.Progress = Record;
  Reports = 0;
  ImproveRoute(route, options);
  EXPECT_GE(Reports, 1);
  EXPECT_NEAR(LastReported, static_cast<double>(Length(route)), 1e-9);
}

}  // namespace

namespace {

// TargetLength, on one path, on a route cut into stretches and in the
// matrix improver, open and closed: a route already that short comes back
// as it was, Stopped; a target reached part-way stops the run there (a run
// by a count that ends Stopped, not Finished) no longer than the target;
// one never reached (far below any route) changes nothing: the same route
// and outcome as without it.
TEST(ImproveTargetTest, TargetStopsTheRunOnceReachedAndOtherwiseChangesNothing) {
  Load(RandomPoints(3000, 53));
  const std::vector<int32_t> input = StripRoute(NodeCount, 6);
  EdgeMatrix matrix;
  matrix.Count = NodeCount;
  matrix.Weights.resize(MatrixEntries(NodeCount));
  for (int32_t i = 1; i < NodeCount; ++i)
    for (int32_t j = 0; j < i; ++j)
      matrix.Weights[EdgeMatrix::Slot(i, j)] = static_cast<int32_t>(std::lround(Distance(i, j) * 100000));
  struct Way {
    std::string Name;
    bool Closed;
    int32_t StretchNodes;  // 0: one path
    bool Matrix;
  };
  const std::vector<Way> ways = {
      {"path", false, 0, false},        {"closed path", true, 0, false},
      {"cut route", false, 400, false}, {"cut closed tour", true, 400, false},
      {"matrix", false, 0, true},       {"matrix closed", true, 0, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    const auto run = [&way, &matrix](std::vector<int32_t>& route, int64_t kicks, double target) {
      ImproveOptions options;
      options.Kicks = kicks;
      options.Seed = 5;
      options.Threads = 2;
      options.Closed = way.Closed;
      options.StretchNodes = way.StretchNodes;
      options.TargetLength = target;
      return way.Matrix ? ImproveMatrixRoute(route, matrix, options) : ImproveRoute(route, options);
    };
    const auto length = [&way, &matrix](const std::vector<int32_t>& route) {
      return way.Matrix ? static_cast<double>(MatrixRouteLength(matrix, route, way.Closed))
                        : static_cast<double>(TourLength(route, way.Closed));
    };
    std::vector<int32_t> plain = input;
    const ImproveOutcome plainOutcome = run(plain, 300, 0);
    ASSERT_LT(length(plain), length(input));

    std::vector<int32_t> unreached = input;
    EXPECT_EQ(run(unreached, 300, 1e-9), plainOutcome);
    EXPECT_EQ(unreached, plain) << "a target never reached changed the route";

    std::vector<int32_t> already = input;
    EXPECT_EQ(run(already, 300, length(input) * 1.001), ImproveOutcome::Stopped);
    EXPECT_EQ(already, input);

    const double target = (length(input) + length(plain)) / 2;
    std::vector<int32_t> reached = input;
    EXPECT_EQ(run(reached, 20000, target), ImproveOutcome::Stopped);
    ExpectValid(reached, input, way.Closed);
    EXPECT_LE(length(reached), target * (1 + 1e-12));
  }
}

}  // namespace

namespace {
// Search data for MergeTours over the loaded nodes, ids as node indices.
TImproveData MergeData(bool closed) {
  TImproveData data;
  data.N = NodeCount;
  for (int32_t i = 0; i < NodeCount; ++i) {
    data.X.push_back(static_cast<double>(Nodes[i].X));
    data.Y.push_back(static_cast<double>(Nodes[i].Y));
  }
  data.HasFixedEdge = !closed;
  data.First = 0;
  data.Last = NodeCount - 1;
  return data;
}
}  // namespace

// Round a circle every detour (a reversed run, or three runs put back in
// the other order as a perturbation does) makes the tour longer. Each
// parent mends some of the detours, apart from the other's, and both keep
// one: the merge keeps the repairs of both, the shared detour stays. A
// mended reordering differs from the detour in two separate pieces, which
// only together leave one tour.
TEST(MergeToursTest, KeepsTheRepairsOfBothParents) {
  LoadCircle(240);
  struct Detour {
    int32_t From, Cut1, Cut2, To;  // runs From..Cut1-1, Cut1..Cut2-1, Cut2..To; Cut1 0: one run turned
    int Mender;                    // 0: a mends it, 1: b does, 2: neither
  };
  const std::vector<Detour> detours = {
      {5, 0, 0, 20, 0},    {30, 0, 0, 41, 1},       {50, 55, 63, 70, 1},     {80, 0, 0, 110, 2},
      {120, 0, 0, 124, 0}, {140, 150, 151, 165, 0}, {180, 190, 200, 210, 0},
  };
  const auto make = [](std::vector<int32_t>& tour, const Detour& d) {
    if (d.Cut1 == 0) {
      std::reverse(tour.begin() + d.From, tour.begin() + d.To + 1);
    } else {
      std::rotate(tour.begin() + d.From, tour.begin() + d.Cut2, tour.begin() + d.To + 1);
      std::rotate(tour.begin() + d.From + (d.To + 1 - d.Cut2),
                  tour.begin() + d.From + (d.To + 1 - d.Cut2) + (d.Cut2 - d.Cut1), tour.begin() + d.To + 1);
    }
  };
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    const TImproveData data = MergeData(closed);
    std::vector<int32_t> a(NodeCount), b, both;
    std::iota(a.begin(), a.end(), 0);
    b = both = a;
    for (const Detour& d : detours) {
      if (d.Mender != 0) make(a, d);
      if (d.Mender != 1) make(b, d);
      if (d.Mender == 2) make(both, d);
    }
    const std::vector<int32_t> merged = MergeTours(data, a, b);
    EXPECT_EQ(merged, both);
    EXPECT_LT(CycleLength(data, merged), std::min(CycleLength(data, a), CycleLength(data, b)) - 1e-9);
  }
}

// Whatever the parents, the merge is a tour of the same ids from First (an
// open path's ending at Last) and never longer than the shorter parent:
// parents from one tour changed in a few places or many, parents that
// share nothing, parents that are the same, and the smallest sets.
TEST(MergeToursTest, ValidAndNeverLongerThanTheShorterParent) {
  struct Case {
    std::string Name;
    int32_t N;
    int32_t Changes;  // random reversals and reorderings of each parent; < 0: unrelated random tours
  };
  const std::vector<Case> cases = {
      {"five", 5, 2},
      {"six", 6, 3},
      {"eight unrelated", 8, -1},
      {"few changes", 300, 4},
      {"many changes", 300, 60},
      {"unrelated", 300, -1},
      {"same", 300, 0},
  };
  for (const Case& c : cases)
    for (const bool closed : {false, true})
      for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(c.Name + (closed ? " closed, seed " : " open, seed ") + std::to_string(seed));
        Load(RandomPoints(c.N, seed));
        const TImproveData data = MergeData(closed);
        Lcg g{seed * 7919};
        const std::vector<int32_t> base = ShuffledRoute(c.N, seed);
        const auto parent = [&] {
          if (c.Changes < 0) return ShuffledRoute(c.N, g.Below(1 << 30));
          std::vector<int32_t> tour = base;
          for (int32_t k = 0; k < c.Changes; ++k) {
            // Inside 1..N-2, so that an open path keeps its ends.
            int32_t i = 1 + g.Below(c.N - 2), j = 1 + g.Below(c.N - 2), m = 1 + g.Below(c.N - 2);
            if (i > j) std::swap(i, j);
            if (g.Below(2))
              std::reverse(tour.begin() + i, tour.begin() + j + 1);
            else if (i <= m && m <= j)
              std::rotate(tour.begin() + i, tour.begin() + m, tour.begin() + j + 1);
          }
          return tour;
        };
        const std::vector<int32_t> a = parent(), b = parent();
        const std::vector<int32_t> merged = MergeTours(data, a, b);
        ExpectValid(merged, a, closed);
        EXPECT_LE(CycleLength(data, merged), std::min(CycleLength(data, a), CycleLength(data, b)));
      }
}

// A run by time on two threads (the search side by side with merges), open
// and closed: a valid route with its ends, shorter than the input; a stop
// while it runs or a target length ends it, Stopped, as on one thread. From
// 20000 nodes the first epoch searches a run of the tour a thread, whose
// lists name nodes outside it; a run shorter than an epoch ends with the
// runs joined.
TEST(SideBySideTest, TimedRunOnTwoThreads) {
  struct Case {
    std::string Name;
    int32_t Points;
    bool Closed;
    double Seconds;
    int StopAfterMs;  // < 0: never
    bool Target;      // halfway between the input and a short run's length
    ImproveOutcome Expected;
  };
  const std::vector<Case> cases = {
      {"open", 6000, false, 0.6, -1, false, ImproveOutcome::Finished},
      {"closed", 6000, true, 0.6, -1, false, ImproveOutcome::Finished},
      {"stopped", 6000, false, 60, 400, false, ImproveOutcome::Stopped},
      {"target", 6000, true, 60, -1, true, ImproveOutcome::Stopped},
      {"open in runs", 21000, false, 1.2, -1, false, ImproveOutcome::Finished},
      {"closed in runs", 21000, true, 1.2, -1, false, ImproveOutcome::Finished},
      {"closed, the runs only", 21000, true, 0.15, -1, false, ImproveOutcome::Finished},
      {"stopped in the runs", 21000, false, 60, 100, false, ImproveOutcome::Stopped},
      {"target in runs", 21000, true, 60, -1, true, ImproveOutcome::Stopped},
  };
  int32_t loaded = 0;
  std::vector<int32_t> input, shortRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Points != loaded) {
      Load(RandomPoints(c.Points, 61));
      loaded = c.Points;
      input = StripRoute(NodeCount, 3);
      shortRun = input;
      ImproveOptions once;
      once.Kicks = 0;
      ImprovePath(shortRun, once);
    }
    std::atomic<bool> stop{false};
    ImproveOptions options;
    options.Seconds = c.Seconds;
    options.Threads = 2;
    options.Closed = c.Closed;
    options.Stop = &stop;
    if (c.Target)
      options.TargetLength = static_cast<double>((TourLength(input, true) + TourLength(shortRun, true)) / 2);
    std::thread stopper([&stop, &c] {
      if (c.StopAfterMs < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.StopAfterMs));
      stop = true;
    });
    std::vector<int32_t> route = input;
    EXPECT_EQ(ImproveRoute(route, options), c.Expected);
    stopper.join();
    ExpectValid(route, input, c.Closed);
    EXPECT_LT(TourLength(route, c.Closed), TourLength(input, c.Closed));
    if (c.Target) {
      EXPECT_LE(static_cast<double>(TourLength(route, true)), options.TargetLength * (1 + 1e-12));
    }
  }
}
