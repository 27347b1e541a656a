// TOUR files and plain node lists read back, and the first route for
// matrix-only inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "formats/TourReader.h"
#include "improve/MatrixRoute.h"
#include "nodes/Errors.h"

namespace {

// Returns the refusal's message so that a table can compare it word for word. Text that parses
// gives "(no error)", which matches none of the expected messages, so input accepted by mistake
// fails the comparison. Exceptions of other types pass through and fail the test.
std::string TourError(const std::string& text, int32_t nodes) {
  try {
    ParseTourText(text, nodes);
  } catch (const NorrevikError& e) {
    EXPECT_EQ(e.Kind, ErrorKind::Convert);
    return e.what();
  }
  return "(no error)";
}

TEST(TourReader, TheToolsOwnTourReadsBackAsTheSameRoute) {
  RouteLengths lengths;
  lengths.Exact = 12.5L;
  lengths.MetricName = "GEO";
  lengths.InMetric = 14;
  // Starts at node 3, so a reader that rotated the route to begin at node 0 would fail here.
  const std::vector<int32_t> route = {3, 0, 4, 1, 2, 5};
  for (const bool closed : {false, true}) {
    lengths.Closed = closed;
    EXPECT_EQ(ParseTourText(TourText("r: x", route, lengths), 6), route);
  }
}

TEST(TourReader, TheLayoutsTheLibraryAndUsersWrite) {
  // Files number nodes from 1, routes from 0: the text 2 1 4 3 reads as 1 0 3 2.
  const std::vector<int32_t> want = {1, 0, 3, 2};
  const std::string cases[] = {
      "2\n1\n4\n3\n",
      "\xEF\xBB\xBF\r\n 2 \r\n1\r\n\r\n4\r\n3",
      "NAME : a.tour\nTYPE : TOUR\nDIMENSION : 4\nTOUR_SECTION\n2 1\n4 3 -1\nEOF\n",
      "name: a\ncomment : by: hand\ntype:tour\nTOUR_SECTION\n2\n1\n4\n3\n",
      "TOUR_SECTION\n2\n1\n4\n3\n-1\n",
  };
  for (const std::string& text : cases) EXPECT_EQ(ParseTourText(text, 4), want) << text;
}

TEST(TourReader, RefusedWithTheLineThatSaysWhy) {
  // A plain list takes one number per line, so "2 3" is refused there, while TOUR_SECTION lines
  // may hold several. A repeated node is reported at its second appearance, and header lines count
  // towards the line number.
  const struct {
    std::string Text;
    const char* Error;
  } cases[] = {
      {"1\n2\n3\n2\n", "line 4: node 2 appears twice"},
      {"1\n2\n3\n", "node 4 missing: the route names 3 of 4 nodes"},
      {"1\n2\n5\n3\n", "line 3: node '5' is not a node number from 1 to 4"},
      {"1\n0\n2\n3\n", "line 2: node '0' is not a node number from 1 to 4"},
      {"1\n2.5\n3\n4\n", "line 2: node '2.5' is not a node number from 1 to 4"},
      {"1\n2 3\n4\n", "line 2: '2 3' is not one node number"},
      {"NAME : t\nDIMENSION : 10\nTOUR_SECTION\n1\n", "line 2: DIMENSION 10 but the input has 4 nodes"},
      {"NAME : t\nTYPE : TSP\n", "line 2: TYPE 'TSP' is not TOUR"},
      {"NAME : t\nEDGE_WEIGHT_TYPE : EUC_2D\n", "line 2: unknown header entry 'EDGE_WEIGHT_TYPE'"},
      {"NAME : t\n", "no TOUR_SECTION in the file"},
      {"TOUR_SECTION\n1 2 3 4 -1\n2\n", "line 3: '2' after the end of the tour (-1)"},
      {"TOUR_SECTION\n1 2\n4 -1\n", "node 3 missing: the route names 3 of 4 nodes"},
      {"TOUR_SECTION\n1 2\n4 1 3\n", "line 3: node 1 appears twice"},
  };
  for (const auto& c : cases) EXPECT_EQ(TourError(c.Text, 4), c.Error) << c.Text;
}

// --- The first route through a matrix.

EdgeMatrix RandomMatrix(int32_t n, uint32_t seed) {
  // A fixed seed gives the same weights on each run. Values run from 0 to 999, so larger matrices
  // also bring zero weights and ties.
  std::mt19937 random(seed);
  EdgeMatrix m;
  m.Count = n;
  m.Weights.resize(MatrixEntries(static_cast<uint64_t>(n)));
  for (int32_t& w : m.Weights) w = static_cast<int32_t>(random() % 1000);
  return m;
}

// Takes the route by value, as sorting would otherwise disturb the caller's order. The size is
// compared before route[i] is read, which keeps a short route from being indexed past its end.
bool IsPermutation(std::vector<int32_t> route, int32_t n) {
  std::sort(route.begin(), route.end());
  for (int32_t i = 0; i < n; ++i)
    if (route.size() != static_cast<std::size_t>(n) || route[i] != i) return false;
  return true;
}

TEST(MatrixRoute, EveryNodeOnceWithTheEndsAsked) {
  for (const int32_t n : {1, 2, 3, 4, 7, 60, 1000}) {
    const EdgeMatrix m = RandomMatrix(n, static_cast<uint32_t>(n));
    // For n = 7 the ends are 2 and 5, so they need not be the first and last node numbers.
    const int32_t first = n / 3, last = n - 1 - n / 5;
    const std::vector<int32_t> tour = MatrixGreedyRoute(m, true, first, -1);
    EXPECT_TRUE(IsPermutation(tour, n)) << n;
    EXPECT_EQ(tour.front(), first) << n;
    // Only n = 1 gives equal ends (0 and 0), and a path needs two different ones.
    if (first == last) continue;
    const std::vector<int32_t> path = MatrixGreedyRoute(m, false, first, last);
    EXPECT_TRUE(IsPermutation(path, n)) << n;
    EXPECT_EQ(path.front(), first) << n;
    EXPECT_EQ(path.back(), last) << n;
  }
}

// Nodes on a line, in shuffled order: the only short path from the leftmost
// to the rightmost goes through them in order, and the greedy finds it.
TEST(MatrixRoute, FindsTheObviousPath) {
  const int32_t n = 200;
  std::vector<int32_t> place(n);
  for (int32_t i = 0; i < n; ++i) place[i] = i;
  // The expected lengths hold for whatever order the shuffle gives, since place[i] is merely where
  // node i lies on the line.
  std::shuffle(place.begin(), place.end(), std::mt19937(7));
  EdgeMatrix m;
  m.Count = n;
  m.Weights.resize(MatrixEntries(n));
  // Each unordered pair is filled once, with j below i; the diagonal is left out.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) m.Weights[EdgeMatrix::Slot(i, j)] = std::abs(place[i] - place[j]);
  // The route is asked for by node number, so the nodes lying at places 0 and n - 1 are looked up
  // first.
  const int32_t left = static_cast<int32_t>(std::find(place.begin(), place.end(), 0) - place.begin());
  const int32_t right = static_cast<int32_t>(std::find(place.begin(), place.end(), n - 1) - place.begin());
  const std::vector<int32_t> path = MatrixGreedyRoute(m, false, left, right);
  EXPECT_EQ(MatrixRouteLength(m, path, false), n - 1);
  // A closed tour must cross each of the 199 unit gaps out and back, so 398 is the least possible
  // length.
  EXPECT_EQ(MatrixRouteLength(m, MatrixGreedyRoute(m, true, left, -1), true), 2 * (n - 1));
}

}  // namespace
