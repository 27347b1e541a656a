// The fast solver against the plain transcription kept in tests/oracle:
// the same route and the same total, to the last bit, on every set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "solver/Parallel.h"
#include "solver/SearchShare.h"
#include "solver/SearchTwins.h"
#include "solver/Threads.h"
#include "tests/oracle/PlainSolver.h"
#include "tests/oracle/TieSets.h"
#include "solver/Unit1.h"

namespace {

using Set = std::vector<std::pair<Extended, Extended>>;

Set Uniform(std::mt19937_64& rng, int n) {
  std::uniform_int_distribution<int> grid(15000, 985000);
  Set s(n);
  for (auto& p : s) p = {grid(rng) / 1000000.0L, grid(rng) / 1000000.0L};
  return s;
}

Set Clustered(std::mt19937_64& rng, int n) {
  std::uniform_real_distribution<double> centre(0.1, 0.9);
  std::normal_distribution<double> spread(0, 0.02);
  std::vector<std::pair<double, double>> centres(1 + n / 60);
  for (auto& c : centres) c = {centre(rng), centre(rng)};
  Set s(n);
  for (int i = 0; i < n; ++i) {
    const auto& c = centres[i % centres.size()];
    s[i] = {c.first + spread(rng), c.second + spread(rng)};
  }
  return s;
}

Set Grid(std::mt19937_64& rng, int n) {
  const int side = 1 + static_cast<int>(std::sqrt(n));
  std::vector<int> cells(side * side);
  for (int i = 0; i < side * side; ++i) cells[i] = i;
  std::shuffle(cells.begin(), cells.end(), rng);
  Set s(n);
  for (int i = 0; i < n; ++i) s[i] = {(cells[i] % side) / Extended(side), (cells[i] / side) / Extended(side)};
  return s;
}

Set Collinear(std::mt19937_64& rng, int n) {
  std::uniform_int_distribution<int> t(0, 1000);
  Set s(n);
  for (auto& p : s) {
    const Extended u = t(rng) / 1000.0L;
    p = {0.1L + 0.8L * u, 0.2L + 0.3L * u};
  }
  return s;
}

Set Repeated(std::mt19937_64& rng, int n) {
  std::uniform_int_distribution<int> pick(0, 6);
  Set s(n);
  for (auto& p : s) {
    const int k = pick(rng);
    p = {(k % 3) / 3.0L + 0.1L, (k / 3) / 3.0L + 0.1L};
  }
  return s;
}

// Small windows of two public point sets (fnl4461 and usa13509, as shipped
// in the project's data folder), in a fixed shuffled order: real clusters,
// gaps and near-collinear runs.
const Set FnlSample = {
    {0.341292023L, 0.516497911L}, {0.327784961L, 0.510130296L}, {0.374673762L, 0.510130296L},
    {0.364061070L, 0.484273921L}, {0.380269544L, 0.471345733L}, {0.324311717L, 0.414230157L},
    {0.376989258L, 0.500482395L}, {0.354220211L, 0.441051323L}, {0.414037199L, 0.459189377L},
    {0.405740004L, 0.511481003L}, {0.341292023L, 0.469609111L}, {0.378532922L, 0.422527352L},
    {0.324890591L, 0.486589417L}, {0.353255421L, 0.419440024L}, {0.316207480L, 0.464592202L},
    {0.362131490L, 0.439314701L}, {0.313506067L, 0.482151383L}, {0.343993435L, 0.407283668L},
    {0.311769445L, 0.429280883L}, {0.378918838L, 0.457645713L}, {0.364446986L, 0.519392282L},
    {0.394162522L, 0.510902129L}, {0.326241297L, 0.455330217L}, {0.382777999L, 0.504727472L},
    {0.360780784L, 0.468644321L}, {0.306945494L, 0.454558385L}, {0.386637159L, 0.413072409L},
    {0.332608912L, 0.443945693L}, {0.337625821L, 0.418861150L}, {0.408441416L, 0.497973941L},
    {0.400916053L, 0.402073801L}, {0.300963796L, 0.411335787L}, {0.400723095L, 0.448769644L},
    {0.398407599L, 0.501447185L}, {0.316207480L, 0.507621842L}, {0.328749751L, 0.488711955L},
    {0.377761090L, 0.440086533L}, {0.392811816L, 0.407476626L}, {0.322575094L, 0.408441416L},
    {0.333380744L, 0.473275313L}, {0.324311717L, 0.500096479L}, {0.369270937L, 0.410370997L},
    {0.334538492L, 0.403038592L}, {0.374673762L, 0.418475234L}, {0.304244082L, 0.425035807L},
    {0.356728665L, 0.431403422L}, {0.374287846L, 0.517848617L}, {0.373708972L, 0.443752735L}};
const Set UsaSample = {
    {0.038362091L, 0.238589169L}, {0.030401361L, 0.242501594L}, {0.036961114L, 0.239137377L},
    {0.038493286L, 0.236986715L}, {0.047147473L, 0.235674766L}, {0.038198097L, 0.239985460L},
    {0.038727561L, 0.237427156L}, {0.037467152L, 0.236658728L}, {0.039158632L, 0.237394357L},
    {0.036366050L, 0.239329484L}, {0.045413824L, 0.235848130L}, {0.039552216L, 0.236967973L},
    {0.039046178L, 0.236949231L}, {0.031985073L, 0.240894454L}, {0.043375616L, 0.236550961L},
    {0.032575451L, 0.240866340L}, {0.042780552L, 0.236030867L}, {0.033953000L, 0.239798038L},
    {0.035372718L, 0.239441938L}, {0.034196647L, 0.237192880L}, {0.049298135L, 0.235098444L},
    {0.038774417L, 0.238518887L}, {0.040456525L, 0.238359578L}, {0.035831900L, 0.236639986L},
    {0.034430924L, 0.239395082L}, {0.036164573L, 0.239545019L}, {0.040330015L, 0.239029609L},
    {0.037382813L, 0.237492753L}, {0.034665201L, 0.238973383L}, {0.044322094L, 0.235777848L},
    {0.041426431L, 0.236864892L}, {0.032289634L, 0.240294705L}, {0.036675297L, 0.239952662L},
    {0.048253261L, 0.235262438L}, {0.037087624L, 0.239919862L}, {0.042171432L, 0.237961307L},
    {0.037054826L, 0.237698918L}, {0.040245676L, 0.236874263L}, {0.042602502L, 0.236073036L},
    {0.035227465L, 0.239966718L}, {0.048225147L, 0.235566998L}, {0.035555453L, 0.237712974L},
    {0.030049947L, 0.242529706L}, {0.038235581L, 0.237188194L}, {0.033147087L, 0.240669549L},
    {0.030851173L, 0.241686309L}, {0.038774417L, 0.236508791L}, {0.021217708L, 0.245036470L}};

Set RealShaped(std::mt19937_64& rng, int n) {
  const Set& from = std::uniform_int_distribution<int>(0, 1)(rng) ? FnlSample : UsaSample;
  Set s(from.begin(), from.begin() + std::min<size_t>(n, from.size()));
  return s;
}

// Nodes along a winding road, in order, a little off its middle line: the
// plain search prunes such sets well enough to finish with 20 free nodes.
Set Road(std::mt19937_64& rng, int n) {
  std::normal_distribution<double> off(0, 0.005);
  Set s(n);
  for (int i = 0; i < n; ++i) {
    const double x = 0.05 + 0.9 * i / n;
    s[i] = {x, 0.5 + 0.1 * std::sin(6 * x) + off(rng)};
  }
  return s;
}

// Little clusters of three along a road.
Set ClusteredRoad(std::mt19937_64& rng, int n) {
  std::normal_distribution<double> off(0, 0.01);
  Set s(n);
  for (int i = 0; i < n; ++i) {
    const double x = 0.05 + 0.9 * (i / 3 * 3) / n + off(rng);
    s[i] = {x, 0.5 + 0.2 * std::sin(4 * x) + off(rng)};
  }
  return s;
}

// Coordinates drawn from a few values between 1e-400 and 2.2e-308: many
// repeated points, some 1e-320 apart, some 1e-308, so one search holds
// distances 10^12 apart. Bounds that summed them in float, or compared
// them with a margin wider than 10^-12, pruned nothing there.
Set MixedScale(std::mt19937_64& rng, int n) {
  static const Extended Values[] = {1e-400L, 1e-320L, 2e-320L, 3e-320L, 4e-320L,  5e-320L,
                                    6e-320L, 7e-320L, 1e-308L, 2e-308L, 2.2e-308L};
  std::uniform_int_distribution<int> pick(0, std::size(Values) - 1);
  Set s(n);
  for (auto& p : s) p = {Values[pick(rng)], Values[pick(rng)]};
  return s;
}

// A search of the kind that crawled in mixed-scale sets: a road 1e-318
// long reached from a start 2.2e-308 away, so the distances span 10^10.
// (The plain search finishes only with the far node first: behind a far
// last node no partial path comes near its bound.)
Set MixedScaleRoad(std::mt19937_64& rng, int n) {
  Set s{{1e-400L, 2.2e-308L}};
  for (const auto& p : Road(rng, n - 1)) s.push_back({p.first * 1e-318L, p.second * 1e-318L});
  return s;
}

// Mixed scales on a line: a start and n - 2 free nodes on y = 1e-310, their
// x drawn from values 1e-400 to 1e-320 apart, and the last node 2.2e-308
// above. Every free node lies at the same extended distance from the last
// one, and orders that differ by 1e-325 differ by 1e-17 of the total.
Set MixedScaleLine(std::mt19937_64& rng, int n) {
  static const Extended Xs[] = {0, 1e-400L, 2e-330L, 1e-325L, 3e-324L, 4.9e-324L, 3e-322L, 1e-320L};
  Set s;
  for (int i = 0; i + 1 < n; ++i) s.push_back({Xs[tiesets::Below(rng, std::size(Xs))], 1e-310L});
  s.push_back({2e-330L, 2.2250738585072014e-308L});
  return s;
}

// A drilling board in decimal units, like the benchmark's: rows of up to 12
// holes 1/2000 apart, blocks of up to 4 rows whose corners lie on a 1/200
// raster and overlap their neighbours. Neither step is a binary fraction,
// so distances that are equal on paper differ in their last bits, and the
// searches meet both ties and near-ties by the thousand.
Set DecimalBoard(std::mt19937_64& rng, int n) {
  UseExtendedPrecision();
  Set s;
  while (static_cast<int>(s.size()) < n) {
    const Extended x0 = (10 + tiesets::Below(rng, 12)) / 200.0L, y0 = (10 + tiesets::Below(rng, 12)) / 200.0L;
    const int cols = 1 + tiesets::Below(rng, 12), rows = 1 + tiesets::Below(rng, 4);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols && static_cast<int>(s.size()) < n; ++c)
        s.push_back({x0 + c / 2000.0L, y0 + r / 2000.0L});
  }
  return s;
}

// Every coordinate times factor, a power of two: each difference, square,
// root and sum of the solver then scales exactly as long as the squares
// stay normal, so the route must not change.
Set Scaled(Set s, Extended factor) {
  for (auto& p : s) p = {p.first * factor, p.second * factor};
  return s;
}

void Load(const Set& s) {
  Nodes.assign(s.size(), TNode{});
  for (size_t i = 0; i < s.size(); ++i) {
    Nodes[i].X = s[i].first;
    Nodes[i].Y = s[i].second;
  }
  NodeCount = static_cast<int32_t>(s.size());
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

class SolverDiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSolverState();
    SolverThreads = 0;
  }
  void TearDown() override {
    SolverThreads = 0;
    RefuseThreadStart = nullptr;
    ParallelLoopMin = 100000;
    DominanceAfter = DefaultDominanceAfter;
    ExchangeFrom = DefaultExchangeFrom;
    ShareFrom = DefaultShareFrom;
    StealLeft = DefaultStealLeft;
    JoinAfterMicroseconds = DefaultJoinAfter;
  }
  static inline const int64_t DefaultDominanceAfter = DominanceAfter;
  static inline const int32_t DefaultExchangeFrom = ExchangeFrom;
  static inline const int32_t DefaultShareFrom = ShareFrom;
  static inline const int32_t DefaultStealLeft = StealLeft;
  static inline const int64_t DefaultJoinAfter = JoinAfterMicroseconds;

  static void Compare(const Set& s, int32_t k, int32_t threads) {
    Load(s);
    oracle::GroupCount = k;
    oracle::SolveRoute();
    GroupCount = k;
    SolverThreads = threads;
    SolveRoute();
    ASSERT_EQ(Route, oracle::Route);
    ASSERT_TRUE(SameBits(TotalDistance, oracle::TotalDistance))
        << static_cast<double>(TotalDistance) << " vs " << static_cast<double>(oracle::TotalDistance);
  }

  // One search over every node of s between the first and the last, from
  // infinity, into Route and BestLength.
  static void FastSearch(const Set& s) {
    UseExtendedPrecision();
    Load(s);
    const int32_t n = NodeCount, m = n - 2;
    inar free(m);
    for (int32_t i = 0; i < m; ++i) free[i] = i + 1;
    Route.resize(n);
    for (int32_t i = 0; i < n; ++i) Route[i] = i;
    Path.assign(n, 0);
    Path[n - 1] = n - 1;
    TargetDepth = m - 1;
    BestOut = &Route;
    BestLength = ExtInfinity;
    SearchPath(free, 0, 0, m - 1, 0);
  }

  // The same search with a skip rule on from its first node (set(true))
  // and off (set(false)): the route and its length to the last bit.
  template <class FSet>
  static void CompareSkip(const Set& s, FSet set) {
    set(true);
    FastSearch(s);
    const inar skipping = Route;
    const Extended skippingLength = BestLength;
    set(false);
    FastSearch(s);
    ASSERT_EQ(skipping, Route);
    ASSERT_TRUE(SameBits(skippingLength, BestLength));
  }

  // Dominated partial paths skipped, and none.
  static void CompareDominanceSkip(const Set& s) {
    CompareSkip(s, [](bool on) { DominanceAfter = on ? 0 : std::numeric_limits<int64_t>::max(); });
  }

  // Partial paths that a reordering of their own nodes beats skipped from
  // three free nodes on, and none.
  static void CompareExchangeSkip(const Set& s) {
    CompareSkip(s, [](bool on) { ExchangeFrom = on ? 3 : std::numeric_limits<int32_t>::max(); });
  }

  // One search over every node of s between the first and the last, the
  // fast one from infinity, the plain one from just above the fast result.
  static void CompareSearch(const Set& s) {
    FastSearch(s);
    const int32_t n = NodeCount, m = n - 2;
    inar free(m);
    for (int32_t i = 0; i < m; ++i) free[i] = i + 1;
    oracle::Route.resize(n);
    for (int32_t i = 0; i < n; ++i) oracle::Route[i] = i;
    oracle::Path.assign(n, 0);
    oracle::Path[n - 1] = n - 1;
    oracle::TargetDepth = m - 1;
    oracle::BestOut = &oracle::Route;
    oracle::BestLength = BestLength * (1 + 1e-12L);
    oracle::SearchPath(free, 0, 0, m - 1, 0);
    ASSERT_EQ(Route, oracle::Route);
    ASSERT_TRUE(SameBits(BestLength, oracle::BestLength));
  }
};

TEST_F(SolverDiffTest, SameRoutesAsThePlainSolver) {
  // Repeated points cost the plain solver every ordering of the nodes on one
  // spot, so those sets stay small.
  struct Kind {
    const char* Name;
    Set (*Make)(std::mt19937_64&, int);
    int Budget;   // largest n * K
    int Largest;  // largest n the kind makes
  } kinds[] = {{"uniform", Uniform, 2000, 400},
               {"clustered", Clustered, 2000, 400},
               {"grid", Grid, 2000, 400},
               {"collinear", Collinear, 2000, 400},
               {"repeated", Repeated, 400, 400},
               {"real", RealShaped, 2000, 48},
               {"mixed scale", MixedScale, 400, 400}};
  // The plain solver's cost grows with the factorial of K - 2, so the
  // larger sets run with the smaller K.
  const int sizes[] = {0, 1, 2, 3, 4, 5, 9, 17, 40, 130, 400};
  std::mt19937_64 rng(20261215);
  for (const Kind& kind : kinds)
    for (int n : sizes)
      // Bounds start at 3 free nodes (K = 5 against 4); exact tables end
      // at 7 free nodes, spanning trees take over from 8 (K = 9 against 10).
      for (int32_t k : {3, 4, 5, 8, 9, 10, 13}) {
        if (n * k > kind.Budget || n > kind.Largest) continue;
        SCOPED_TRACE(::testing::Message() << kind.Name << " n=" << n << " K=" << k);
        Compare(kind.Make(rng, n), k, 1 + n % 3);
      }
}

TEST_F(SolverDiffTest, LargeGroupCounts) {
  std::mt19937_64 rng(7);
  for (int32_t k : {14, 15})
    for (auto make : {Uniform, Clustered, Grid}) {
      SCOPED_TRACE(::testing::Message() << "K=" << k);
      Compare(make(rng, 2 * k + 5), k, 2);
    }
  // One split with 14 free leaders: about a second and a half of the plain
  // solver's time.
  SCOPED_TRACE("K=16");
  Compare(Uniform(rng, 18), 16, 2);
}

// The plain search from a bound just above the fast result still records
// the first shortest path in its order of tries (that path lies below the
// bound, and nothing before it in the order is as short), so the results
// must agree to the last bit; from that bound it finishes with up to 20
// free nodes on sets shaped like these, where from infinity it would not.
TEST_F(SolverDiffTest, LargeSearchesAgainstABoundedPlainSearch) {
  struct Case {
    const char* Name;
    Set (*Make)(std::mt19937_64&, int);
    int N;  // K = N: every node but the two ends is free
  } cases[] = {{"road", Road, 22},
               {"road", Road, 20},
               {"clustered road", ClusteredRoad, 18},
               {"clustered road", ClusteredRoad, 15},
               {"real", RealShaped, 13},
               {"uniform", Uniform, 12},
               {"clustered", Clustered, 12},
               {"real", RealShaped, 9},
               {"real", RealShaped, 10},
               {"uniform", Uniform, 5},
               {"mixed-scale road", MixedScaleRoad, 20}};
  std::mt19937_64 rng(2212);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " K=" << c.N);
    CompareSearch(c.Make(rng, c.N));
  }
}

// A tie-heavy set of K points from one of the families.
struct TieCase {
  const char* Name;
  Set (*Make)(std::mt19937_64&, int);
  int N;  // K = N
};

// Distances that tie by the hundred: every skip of a twin or of a dominated
// partial path (from the search's first node on, where a search of 12 free
// nodes or more would start it later) and every bound that only just prunes
// is tried here, against the plain search from just above the fast result.
TEST_F(SolverDiffTest, TiesAgainstABoundedPlainSearch) {
  const TieCase cases[] = {{"lattice circle", tiesets::LatticeCircle, 18}, {"lattice circle", tiesets::LatticeCircle, 20},
               {"grid", tiesets::Grid, 13},                    {"grid", tiesets::Grid, 16},
               {"shared spots", tiesets::SharedSpots, 14},     {"board", tiesets::Board, 14},
               {"mixed scale", tiesets::MixedScale, 12},       {"mixed scale", tiesets::MixedScale, 14}};
  DominanceAfter = 0;
  std::mt19937_64 rng(1217);
  for (const TieCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " K=" << c.N);
    CompareSearch(c.Make(rng, c.N));
  }
}

// K = 20 to 22 on the same families, where the plain search takes minutes
// even from a bound: the search that skips dominated partial paths from its
// first node on against the one that skips none (the search as checked
// against the plain one above and in the tests before).
TEST_F(SolverDiffTest, TiesWithAndWithoutTheDominanceSkip) {
  const TieCase cases[] = {{"lattice circle", tiesets::LatticeCircle, 22}, {"grid", tiesets::Grid, 20},
               {"grid", tiesets::Grid, 22},                    {"shared spots", tiesets::SharedSpots, 20},
               {"shared spots", tiesets::SharedSpots, 22},     {"board", tiesets::Board, 22},
               {"mixed scale", tiesets::MixedScale, 16},       {"mixed scale", tiesets::MixedScale, 16}};
  std::mt19937_64 rng(2024);
  for (const TieCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " K=" << c.N);
    CompareDominanceSkip(c.Make(rng, c.N));
  }
}

// Two orders of the same placed nodes with the same end and the same
// length, mirror images of each other: start (0, 0), a (1, 1), b (1, -1),
// then c (0.2, 0) inside the triangle they make. Through a before b the
// edge start-a closes every way from c to the free nodes up on the left;
// through b before a nothing does. The first order must not stand in for
// the second, though it is no longer; the second may stand in for the first.
TEST_F(SolverDiffTest, DominanceNeedsTheCrossingTestsOfTheLaterPath) {
  Load({{0, 0}, {1, 1}, {1, -1}, {0.2L, 0}, {-1, 0.5L}, {-2, 0.5L}, {-3, 0.5L}, {-4, 0.5L}});
  UseExtendedPrecision();
  const int32_t stride = NodeCount;  // local index = node: 0 the start, 1..6 free, 7 the last
  SearchScratch s;
  s.Free = stride - 2;
  s.Node.resize(stride);
  for (int32_t i = 0; i < stride; ++i) s.Node[i] = i;
  const inar fixed = {0};
  // Visits start, p[1], p[2], c as the search does: a mask at each level,
  // the check at c, where three free nodes are left.
  const auto visit = [&](const int32_t(&p)[4]) {
    Extended length = 0;
    bool dominated = false;
    s.LocalPath.assign(p, p + 4);
    for (int32_t level = 1; level <= 3; ++level) {
      length += Distance(p[level - 1], p[level]);
      dominated = Dominated(s, level, p[level - 1], p[level], length, stride, level == 3);
    }
    return dominated;
  };
  const int32_t aFirst[4] = {0, 1, 2, 3}, bFirst[4] = {0, 2, 1, 3};
  ASSERT_TRUE(SameBits(Distance(0, 1) + Distance(1, 2) + Distance(2, 3),
                       Distance(0, 2) + Distance(2, 1) + Distance(1, 3)));
  ASSERT_TRUE(EdgesCross(3, 4, 0, 1));
  struct Case {
    const char* Name;
    const int32_t (&Earlier)[4];
    const int32_t (&Later)[4];
    bool Dominated;
  } cases[] = {{"a first, then b first: the later one passes tests the first fails", aFirst, bFirst, false},
               {"b first, then a first: the later one fails all the first fails", bFirst, aFirst, true}};
  DominanceAfter = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartMemo(s, fixed, 0, stride);
    EXPECT_FALSE(visit(c.Earlier));
    EXPECT_EQ(visit(c.Later), c.Dominated);
  }
}

// The partial path start (3, 1), a (5, 1), b (2, 4), c (5, 5), u (6, 0),
// with the free nodes f and (0, 4) left and the last node (5, 4). The order
// start, b, c, a, u of the same nodes is 2.77 shorter, and the only shorter
// one the search would accept. With f at (4, 4) its edge c -> a closes the
// way u -> f, which the path leaves open, so it cannot stand in for the
// path. Nor can it where the best length is so large that a completion's
// rounding could make up the 2.77.
TEST_F(SolverDiffTest, ReorderedPartialPathsNeedAShorterOrderThatAcceptsTheSameCompletions) {
  struct Case {
    const char* Name;
    std::pair<Extended, Extended> F;
    Extended Best;
    bool Skipped;
  } cases[] = {{"f at (0, 0): the shorter order accepts every completion", {0, 0}, 100, true},
               {"f at (4, 4): the shorter order refuses u -> f", {4, 4}, 100, false},
               {"f at (0, 0), but a best length of 3 2^64", {0, 0}, 3 * 0x1p64L, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load({{3, 1}, {5, 1}, {2, 4}, {5, 5}, {6, 0}, c.F, {0, 4}, {5, 4}});
    UseExtendedPrecision();
    const int32_t stride = NodeCount;  // local index = node: 0 the start, 1..6 free, 7 the last
    SearchScratch s;
    s.Free = stride - 2;
    s.Node.resize(stride);
    s.D.resize(static_cast<size_t>(stride) * stride);
    for (int32_t a = 0; a < stride; ++a) {
      s.Node[a] = a;
      for (int32_t b = 0; b < stride; ++b) s.D[a * stride + b] = Distance(a, b);
    }
    const inar fixed = {0};
    StartMemo(s, fixed, 0, stride);
    s.LocalPath = {0, 1, 2, 3, 4};
    s.PrefixLength[0] = 0;
    for (int32_t level = 1; level <= 4; ++level)
      s.PrefixLength[level] = Distance(level - 1, level) + s.PrefixLength[level - 1];
    EXPECT_EQ(Exchangeable(s, 4, c.Best, stride), c.Skipped);
  }
}

// The two searches of 18 and 22 free nodes that crawled in draws of the
// benchmark's mixed-scale family at K = 20 (seed 6: a start and its free
// nodes on a line, the last node far above) and K = 24 (seed 74), with
// reordered partial paths skipped and with none skipped.
TEST_F(SolverDiffTest, MixedScaleSearchesWithAndWithoutReorderedPaths) {
  constexpr Extended T = 2.2250738585072014e-308L;
  const Set line = {{4.9e-324L, 1e-310L}, {3e-324L, 1e-310L}, {3e-322L, 1e-310L},   {0, 1e-310L},
                    {3e-324L, 1e-310L},   {1e-325L, 1e-310L}, {2e-330L, 1e-310L},   {1e-400L, 1e-310L},
                    {4.9e-324L, 1e-310L}, {0, 1e-310L},       {4.9e-324L, 1e-310L}, {2e-330L, 1e-310L},
                    {3e-322L, 1e-310L},   {0, 1e-310L},       {2e-330L, 1e-310L},   {3e-324L, 1e-310L},
                    {2e-330L, 1e-310L},   {3e-324L, 1e-310L}, {3e-324L, 1e-310L},   {2e-330L, T}};
  const Set plane = {{1e-310L, 0},           {0, 4.9e-324L},     {T, T},
                     {2e-330L, T},           {T, 1e-400L},       {1e-400L, 1e-310L},
                     {1e-400L, 1e-400L},     {1e-310L, T},       {1e-320L, 1e-320L},
                     {T, 1e-320L},           {0, 1e-320L},       {1e-320L, 1e-400L},
                     {1e-320L, 1e-310L},     {1e-320L, T},       {3e-322L, 3e-322L},
                     {1e-310L, 3e-322L},     {1e-400L, 3e-322L}, {3e-322L, 0},
                     {1e-320L, 3e-322L},     {3e-322L, 1e-310L}, {3e-322L, T},
                     {4.9e-324L, 4.9e-324L}, {4.9e-324L, 0},     {1e-310L, 1e-320L}};
  for (const Set* s : {&line, &plane}) {
    SCOPED_TRACE(::testing::Message() << "K=" << s->size());
    CompareExchangeSkip(*s);
  }
}

// Mixed-scale sets small enough for the plain search from a bound, with
// reordered partial paths skipped from three free nodes on, and whole
// solves of such sets against the plain solver.
TEST_F(SolverDiffTest, MixedScalesWithReorderedPathsSkippedAgainstThePlainSearch) {
  ExchangeFrom = 3;
  const TieCase searches[] = {
      {"mixed scale", tiesets::MixedScale, 10}, {"mixed scale", tiesets::MixedScale, 12},
      {"mixed scale", tiesets::MixedScale, 13}, {"mixed scale", MixedScale, 12},
      {"mixed-scale line", MixedScaleLine, 10}, {"mixed-scale line", MixedScaleLine, 12},
      {"mixed-scale road", MixedScaleRoad, 14}};
  std::mt19937_64 rng(1218);
  for (const TieCase& c : searches) {
    SCOPED_TRACE(::testing::Message() << c.Name << " K=" << c.N);
    CompareSearch(c.Make(rng, c.N));
  }
  for (const int32_t k : {6, 8, 10})
    for (const int n : {20, 40}) {
      SCOPED_TRACE(::testing::Message() << "whole solve n=" << n << " K=" << k);
      Compare(tiesets::MixedScale(rng, n), k, 2);
    }
}

// Coordinates far below double's range, in its subnormal range, and large
// ones. Bounds kept in double or float once lost all meaning there: a
// search crawled through every order, or pruned the branch of the best path.
TEST_F(SolverDiffTest, TinyAndHugeCoordinates) {
  // Five nodes between 1e-325 and 1e-321, once routed 0 3 2 1 4 instead of
  // the plain solver's 0 3 1 2 4.
  Compare({{2.267459e-323L, 8.797926e-322L},
           {8.683244e-325L, 4.098418e-325L},
           {1.936710e-325L, 7.636944e-325L},
           {8.279267e-322L, 2.945215e-323L},
           {1.023406e-324L, 9.009652e-322L}},
          8, 1);
  std::mt19937_64 rng(4950);
  const Set large = Uniform(rng, 200), small = Clustered(rng, 12);
  GroupCount = 20;
  SolverThreads = 2;
  Load(large);
  SolveRoute();
  const inar unscaled = Route;
  const Extended unscaledTotal = TotalDistance;
  // 2^-1050: distances in double's subnormal range, a few bits each;
  // 2^-1100 and 2^-3000: no double at all; 2^22: coordinates near the
  // largest a node file may hold.
  for (const int exponent : {-1050, -1100, -3000, 22}) {
    SCOPED_TRACE(::testing::Message() << "scale 2^" << exponent);
    const Extended factor = std::ldexp(Extended{1}, exponent);
    Compare(Scaled(small, factor), 12, 1);
    Compare(Scaled(small, factor), 9, 2);
    GroupCount = 20;
    SolverThreads = 2;
    Load(Scaled(large, factor));
    SolveRoute();
    EXPECT_EQ(Route, unscaled);
    EXPECT_TRUE(SameBits(TotalDistance, unscaledTotal * factor));
  }
}

// K = 30 to 60, where the plain solver cannot go: the route and total of
// each set, hashed, as the solver of 17 December 2026 (commit 4b1089c, before
// the twins, the extended final test and the kicked first bound) gave
// them. A change to the search that moves any route or total by a bit
// shows here.
TEST_F(SolverDiffTest, LargeGroupCountsAsBefore) {
  struct Case {
    const char* Name;
    Set (*Make)(std::mt19937_64&, int);
    int N;
    int32_t K;
    uint32_t Seed;
    uint64_t Hash;  // FNV-1a over the route's indices and the total's 10 bytes
  } cases[] = {
      {"uniform", tiesets::Uniform, 200, 30, 1, 0x0143806346f324a0ull},
      {"uniform", tiesets::Uniform, 120, 40, 2, 0x7a12d7d2919a71b8ull},
      {"uniform", tiesets::Uniform, 62, 60, 3, 0x3dec6e905b098628ull},
      {"uniform", tiesets::Uniform, 200, 60, 4, 0xb2c51b9c3da94078ull},
      {"board", tiesets::Board, 200, 30, 5, 0xc1bc9ff831b504d0ull},
      {"board", tiesets::Board, 150, 40, 6, 0xe24ed90ee73606f5ull},
      {"board", tiesets::Board, 200, 60, 8, 0xb6f2c9429fd91c01ull},
      {"grid", tiesets::Grid, 100, 30, 9, 0xe49a0390595b8afaull},
      {"grid", tiesets::Grid, 60, 40, 10, 0x758acea430e5f822ull},
      {"lattice circle", tiesets::LatticeCircle, 120, 30, 11, 0x4b48729bc59cfef8ull},
      {"lattice circle", tiesets::LatticeCircle, 200, 60, 12, 0xceab5e480119a89full},
      {"shared spots", tiesets::SharedSpots, 120, 30, 13, 0xca49a858b454311dull},
      {"shared spots", tiesets::SharedSpots, 200, 60, 14, 0xf0e09bb08838239dull},
      // Searches of 24 nodes and more, whose root penalties take the long
      // subgradient run: hashes from commit fd42db7, before it (the second
      // board took 1.8 s there, 0.12 s after).
      {"board", tiesets::Board, 400, 40, 21, 0xfaa1d3f9398dfbfcull},
      {"board", tiesets::Board, 600, 60, 22, 0x48fd37792b292524ull},
      {"board", tiesets::Board, 300, 50, 29, 0x43e1d0b2b7bfdce7ull},
      {"uniform", tiesets::Uniform, 400, 60, 27, 0xcfa8a0038a262380ull},
      {"grid", tiesets::Grid, 150, 60, 28, 0x0f1529dcbc8fc3b1ull},
      // Decimal boards at K = 45 to 60: hashes from commit 8cef1cf, where
      // searches of more than 30 free nodes skipped no dominated partial
      // path and the root penalties gave up sooner (the first set took 12 s
      // of CPU there, 4 s after).
      {"decimal board", DecimalBoard, 200, 60, 54, 0xea8ce46fd9d26d7bull},
      {"decimal board", DecimalBoard, 200, 50, 54, 0x257d9e0678238b39ull},
      {"decimal board", DecimalBoard, 160, 45, 61, 0x629647dcab512c9aull},
      // Searches of 58 to 98 free nodes, deep enough for the search nodes'
      // steps to stop early: hashes from commit 8cef1cf, before that.
      {"uniform", tiesets::Uniform, 160, 100, 43, 0x04778232400bde88ull},
      {"uniform", tiesets::Uniform, 250, 100, 46, 0x6942ce13dd0e50dcull},
      {"board", tiesets::Board, 120, 60, 48, 0x97c841936d6a60b6ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " n=" << c.N << " K=" << c.K);
    std::mt19937_64 rng(c.Seed);
    Load(c.Make(rng, c.N));
    GroupCount = c.K;
    SolverThreads = 1 + c.Seed % 2;
    SolveRoute();
    uint64_t h = 0xcbf29ce484222325ull;
    const auto fnv = [&](const void* data, size_t size) {
      const unsigned char* p = static_cast<const unsigned char*>(data);
      for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    };
    fnv(Route.data(), Route.size() * sizeof(int32_t));
    fnv(&TotalDistance, 10);
    EXPECT_EQ(h, c.Hash);
  }
}

// Searches shared between threads from a handful of free nodes on, every
// search node with four free nodes or more left handing its tries out one
// by one. Whichever thread finds a path, the route must be the one thread's: of
// equally short paths, the first in the order of tries. Which thread takes
// which try changes from run to run, so every set runs several times.
TEST_F(SolverDiffTest, SharedSearchesAsOnOneThread) {
  ShareFrom = 6;
  StealLeft = 4;
  JoinAfterMicroseconds = 0;
  struct Case {
    const char* Name;
    Set (*Make)(std::mt19937_64&, int);
    int N;
    int32_t K;
    bool Plain;  // small enough for the plain solver too
  } cases[] = {{"grid", tiesets::Grid, 40, 10, true},
               {"lattice circle", tiesets::LatticeCircle, 40, 11, true},
               {"shared spots", tiesets::SharedSpots, 30, 10, true},
               {"mixed scale", tiesets::MixedScale, 30, 10, true},
               {"uniform", tiesets::Uniform, 150, 30, false},
               {"board", tiesets::Board, 150, 30, false},
               {"grid", tiesets::Grid, 100, 20, false},
               {"lattice circle", tiesets::LatticeCircle, 120, 22, false},
               {"shared spots", tiesets::SharedSpots, 120, 20, false},
               {"mixed scale", tiesets::MixedScale, 60, 14, false},
               {"uniform", tiesets::Uniform, 62, 60, false}};
  std::mt19937_64 rng(1218);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " n=" << c.N << " K=" << c.K);
    const Set set = c.Make(rng, c.N);
    Load(set);
    GroupCount = c.K;
    SolverThreads = 1;
    SolveRoute();
    const inar alone = Route;
    const Extended aloneTotal = TotalDistance;
    if (c.Plain) {
      oracle::GroupCount = c.K;
      oracle::SolveRoute();
      ASSERT_EQ(alone, oracle::Route);
    }
    for (const int32_t threads : {2, 3, 4})
      for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, run " << run);
        SolverThreads = threads;
        SolveRoute();
        ASSERT_EQ(Route, alone);
        ASSERT_TRUE(SameBits(TotalDistance, aloneTotal));
      }
    // Threads refused, all or all but one: the jobs left run on the
    // caller's thread one after another, and none may wait for the others.
    static int made;
    for (const bool oneMade : {false, true}) {
      SCOPED_TRACE(oneMade ? "one thread made" : "no thread made");
      made = oneMade ? 0 : 1;
      RefuseThreadStart = [] { return ++made > 1; };
      SolverThreads = 3;
      SolveRoute();
      RefuseThreadStart = nullptr;
      ASSERT_EQ(Route, alone);
      ASSERT_TRUE(SameBits(TotalDistance, aloneTotal));
    }
  }
}

TEST_F(SolverDiffTest, ThousandsOfNodesOnSeveralThreads) {
  std::mt19937_64 rng(99);
  Compare(Uniform(rng, 2000), 7, 2);
  Compare(Clustered(rng, 2000), 5, 3);
  // Long splits cut their loops into chunks; ties across chunk borders
  // must still go to the lowest position.
  ParallelLoopMin = 40;
  Compare(Uniform(rng, 1500), 6, 3);
  Compare(Repeated(rng, 300), 4, 2);
  Compare(Grid(rng, 900), 5, 2);
}

}  // namespace
