// The fast solver against the plain transcription kept in tests/oracle:
// the same route and the same total, to the last bit, on every set.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Parallel.h"
#include "PlainSolver.h"
#include "Unit1.h"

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
    ParallelLoopMin = 100000;
  }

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
};

TEST_F(SolverDiffTest, SameRoutesAsThePlainSolver) {
  // Repeated points cost the plain solver every ordering of the nodes on one
  // spot, so those sets stay small.
  struct Kind {
    const char* name;
    Set (*make)(std::mt19937_64&, int);
    int budget;  // largest n * K
  } kinds[] = {{"uniform", Uniform, 2000}, {"clustered", Clustered, 2000}, {"grid", Grid, 2000},
               {"collinear", Collinear, 2000}, {"repeated", Repeated, 400}};
  // The plain solver's cost grows with the factorial of K - 2, so the
  // larger sets run with the smaller K.
  const int sizes[] = {0, 1, 2, 3, 4, 5, 9, 17, 40, 130, 400};
  std::mt19937_64 rng(20261215);
  for (const Kind& kind : kinds)
    for (int n : sizes)
      for (int32_t k : {3, 4, 5, 8, 13}) {
        if (n * k > kind.budget) continue;
        SCOPED_TRACE(::testing::Message() << kind.name << " n=" << n << " K=" << k);
        Compare(kind.make(rng, n), k, 1 + n % 3);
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
