// The improver's tours against a plain array on random reversals: the same
// cycle (up to the direction it is walked in), the same answers to Between,
// and for the two-level list its blocks within their bounds throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <type_traits>
#include <vector>

#include "improve/SearchInternals.h"
#include "improve/TwoLevelList.h"

namespace {

// The reference: a cycle in a vector; Reverse turns exactly the path asked.
struct PlainCycle {
  std::vector<int32_t> Order;
  int32_t PosOf(int32_t id) const {
    return static_cast<int32_t>(std::find(Order.begin(), Order.end(), id) - Order.begin());
  }
  int32_t Next(int32_t id) const { return Order[(PosOf(id) + 1) % Order.size()]; }
  void Reverse(int32_t from, int32_t to) {
    const int32_t n = static_cast<int32_t>(Order.size());
    int32_t i = PosOf(from), j = PosOf(to);
    int32_t len = (j - i + n) % n + 1;
    for (; len > 1; len -= 2) {
      std::swap(Order[i], Order[j]);
      i = (i + 1) % n;
      j = (j - 1 + n) % n;
    }
  }
  bool Between(int32_t a, int32_t b, int32_t c) const {
    const int32_t pa = PosOf(a), pb = PosOf(b), pc = PosOf(c);
    return pa <= pc ? pa <= pb && pb <= pc : pb >= pa || pb <= pc;
  }
};

struct Lcg {
  uint64_t State;
  int32_t Below(int32_t n) {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((State >> 33) % static_cast<uint64_t>(n));
  }
};

template <class TTour>
void ExpectSameCycle(const TTour& tour, const PlainCycle& plain, Lcg& g) {
  const int32_t n = static_cast<int32_t>(plain.Order.size());
  ASSERT_EQ(tour.Size(), n);
  // The tour may walk the cycle the other way round.
  const bool forward = n < 3 || tour.Next(plain.Order[0]) == plain.Order[1];
  for (int32_t id = 0; id < n; ++id) {
    const int32_t next = plain.Next(id);
    ASSERT_EQ(forward ? tour.Next(id) : tour.Prev(id), next) << "after " << id;
    ASSERT_EQ(forward ? tour.Prev(next) : tour.Next(next), id) << "before " << next;
  }
  for (int k = 0; k < 20; ++k) {
    const int32_t a = g.Below(n), b = g.Below(n), c = g.Below(n);
    ASSERT_EQ(forward ? tour.Between(a, b, c) : tour.Between(c, b, a), plain.Between(a, b, c))
        << a << " " << b << " " << c;
  }
}

struct ReversalCase {
  std::string Name;
  int32_t N;
  int32_t Group;  // the list's block size; 0: its own choice
  int32_t Steps;
  int32_t MaxPath;  // longest path reversed; 0: any
};

const std::vector<ReversalCase> ReversalCases = {
    {"one node", 1, 0, 5, 0},
    {"two nodes", 2, 0, 20, 0},
    {"three nodes", 3, 1, 50, 0},
    {"ten nodes in pairs", 10, 2, 400, 0},
    {"hundred nodes in threes", 100, 3, 2000, 0},
    {"hundred nodes, default blocks", 100, 0, 2000, 0},
    {"thousand nodes, short paths", 1000, 0, 3000, 20},
    {"thousand nodes, any paths", 1000, 0, 3000, 0},
    {"thousand nodes, single block", 1000, 4000, 500, 0},
};

template <class TTour>
void RunReversals(const ReversalCase& c, TTour& tour) {
  std::vector<int32_t> start(c.N);
  std::iota(start.begin(), start.end(), 0);
  Lcg g{static_cast<uint64_t>(c.N) * 7919 + c.Steps};
  // A shuffled start, so ids and places differ.
  for (int32_t i = c.N - 1; i > 0; --i) std::swap(start[i], start[g.Below(i + 1)]);
  PlainCycle plain{start};
  if constexpr (std::is_same_v<TTour, TwoLevelList>)
    tour.Init(start, c.Group);
  else
    tour.Init(start);
  ExpectSameCycle(tour, plain, g);
  for (int32_t step = 0; step < c.Steps; ++step) {
    const int32_t from = g.Below(c.N);
    int32_t to = g.Below(c.N);
    if (c.MaxPath > 0) {
      to = from;
      for (int32_t k = g.Below(c.MaxPath); k > 0; --k) to = plain.Next(to);
    }
    // The tour may walk the cycle the other way round; its forward path
    // from..to is then the plain array's path to..from.
    const bool forward = c.N < 3 || tour.Next(plain.Order[0]) == plain.Order[1];
    tour.Reverse(from, to);
    if (forward)
      plain.Reverse(from, to);
    else
      plain.Reverse(to, from);
    if constexpr (std::is_same_v<TTour, TwoLevelList>) {
      ASSERT_TRUE(tour.Consistent()) << "step " << step;
    }
    if (step % 7 == 0 || step + 1 == c.Steps) {
      ASSERT_NO_FATAL_FAILURE(ExpectSameCycle(tour, plain, g)) << "step " << step;
    }
  }
  // Order walks the whole cycle once from the given start.
  const std::vector<int32_t> order = tour.Order(start[0]);
  ASSERT_EQ(static_cast<int32_t>(order.size()), c.N);
  for (int32_t i = 0; i + 1 < c.N; ++i) EXPECT_EQ(order[i + 1], tour.Next(order[i]));
}

TEST(TwoLevelListTest, RandomReversalsMatchPlainArray) {
  for (const ReversalCase& c : ReversalCases) {
    SCOPED_TRACE(c.Name);
    TwoLevelList list;
    list.Init({0, 1, 2, 3, 4}, 2);  // Init must replace any earlier state
    list.Reverse(1, 3);
    RunReversals(c, list);
  }
}

TEST(TwoLevelListTest, ArrayTourMatchesPlainArray) {
  for (const ReversalCase& c : ReversalCases) {
    SCOPED_TRACE(c.Name);
    ArrayTour tour;
    RunReversals(c, tour);
  }
}

}  // namespace
