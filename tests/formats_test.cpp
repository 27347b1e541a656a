// The command-line tool's file formats: the .tsp reader, the TOUR and SVG
// writers, the picture fit for .tsp coordinates, and the escaping of
// fields echoed in error messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "nodes/Errors.h"
#include "formats/Formats.h"
#include "tests/TspErrorText.h"
#include "formats/Printable.h"

// The largest single allocation since a test reset it: what shows that a
// reader sizes nothing from a count it was told.
std::size_t LargestAllocation = 0;

void* operator new(std::size_t size) {
  if (size > LargestAllocation) LargestAllocation = size;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string Header(const std::string& dimension = "3", const std::string& type = "EUC_2D") {
  return "NAME : t3\nTYPE : TSP\nDIMENSION : " + dimension + "\nEDGE_WEIGHT_TYPE : " + type + "\n";
}

TEST(TspReader, ReadsNodesInIdOrderWhateverTheLayout) {
  // Lower-case keys, no blanks around the colon, a BOM, CR LF, tabs, ids
  // out of order, a comment with a colon, blank lines, EOF in lower case.
  const std::string text =
      "\xEF\xBB\xBF"
      "name:demo\r\ncomment : made by: hand\r\ntype: TSP\r\ndimension:  4\r\n"
      "EDGE_WEIGHT_TYPE\t: CEIL_2D\r\n\r\nNODE_COORD_SECTION\r\n"
      "3 5.5e2 -7\r\n1\t10\t20\r\n\r\n  4 0.25 1e-3  \r\n2 3 4\r\neof\r\n";
  const TspFile file = ParseTspText(text);
  EXPECT_EQ(file.Name, "demo");
  ASSERT_EQ(file.Nodes.size(), 4u);
  const Extended want[4][2] = {{10, 20}, {3, 4}, {550, -7}, {0.25L, 0.001L}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(file.Nodes[i].X, want[i][0]) << i;
    EXPECT_EQ(file.Nodes[i].Y, want[i][1]) << i;
    EXPECT_EQ(file.Nodes[i].PX, 0);
    EXPECT_EQ(file.Nodes[i].PY, 0);
  }
}

TEST(TspReader, CoordinatesBeyondThePictureAreKept) {
  // Pixels would overflow for these; the reader must not compute them.
  const TspFile file = ParseTspText(Header("2") + "NODE_COORD_SECTION\n1 1e15 -3e14\n2 0 0\n");
  EXPECT_EQ(file.Nodes[0].X, 1e15L);
  EXPECT_EQ(file.Nodes[0].Y, -3e14L);
}

TEST(TspReader, RefusesWhatItCannotSolveWithTheLineThatSaysSo) {
  const std::string section = "NODE_COORD_SECTION\n";
  const std::string nodes = "1 0 0\n2 1 0\n3 1 1\n";
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {Header("3", "MAN_2D") + section + nodes,
       "line 4: EDGE_WEIGHT_TYPE 'MAN_2D' is not supported, only EUC_2D, CEIL_2D, ATT, GEO and EXPLICIT"},
      {"NAME : x\nTYPE : ATSP\n", "line 2: TYPE 'ATSP' is not TSP"},
      {"NAME : x\nTYPE : TSP\nEDGE_WEIGHT_TYPE : EUC_2D\n" + section + nodes,
       "line 4: NODE_COORD_SECTION before any DIMENSION"},
      {"NAME : x\nDIMENSION : 3\n" + section + nodes,
       "line 3: NODE_COORD_SECTION before any EDGE_WEIGHT_TYPE"},
      {Header("three") + section + nodes,
       "line 3: DIMENSION 'three' is not a node count from 1 to 2147483646"},
      {Header("0") + section, "line 3: DIMENSION '0' is not a node count from 1 to 2147483646"},
      {Header("-3") + section + nodes, "line 3: DIMENSION '-3' is not a node count from 1 to 2147483646"},
      {Header("2000000000") + section + nodes, "DIMENSION 2000000000 is more nodes than the file holds"},
      {"NAME x\n", "line 1: 'NAME x' is not a \"KEY : VALUE\" header line"},
      {"NAME : x\nVEHICLES : 5\n", "line 2: unknown header entry 'VEHICLES'"},
      {Header(), "no NODE_COORD_SECTION in the file"},
      {Header() + section + "1 0 0\n2 1 0\n", "the file ends after 2 of 3 nodes (DIMENSION)"},
      {Header() + section + "1 0 0\n2 1 0\nEOF\n3 1 1\n", "the file ends after 2 of 3 nodes (DIMENSION)"},
      {Header() + section + nodes + "4 2 2\n", "line 9: '4 2 2' after the last of 3 nodes (DIMENSION)"},
      {Header() + section + "1 0 0\n1 1 0\n3 1 1\n", "line 7: node id 1 comes twice"},
      {Header() + section + "1 0 0\n4 1 0\n3 1 1\n", "line 7: node id '4' is not from 1 to 3"},
      {Header() + section + "1 0 0\n2 1\n3 1 1\n", "line 7: '2 1' is not a node line \"id x y\""},
      {Header() + section + "1 0 0\n2 1,5 0\n3 1 1\n", "line 7: x '1,5' is not a number"},
      {Header() + section + "1 0 0\n2 1 0x10\n3 1 1\n", "line 7: y '0x10' is not a number"},
      {Header() + section + "1 0 0\n2 1 \x01\xFF\n3 1 1\n", "line 7: y '\\x01\\xFF' is not a number"},
      // Beyond what a distance can be measured with: squared distances
      // would overflow, and from 1e4932 the values themselves.
      {Header() + section + "1 0 0\n2 1.1e153 0\n3 1 1\n",
       "line 7: x '1.1e153' is out of range: coordinates go from -1e153 to 1e153, where every distance stays "
       "finite"},
      {Header() + section + "1 0 0\n2 1 -1e4932\n3 1 1\n",
       "line 7: y '-1e4932' is out of range: coordinates go from -1e153 to 1e153, where every distance stays "
       "finite"},
      // A field is escaped once: the backslash shown as \\, not \\\\.
      {Header() + section + "1 0 0\n2 0.5\\x 0\n3 1 1\n", "line 7: x '0.5\\\\x' is not a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(TspError(c.Text), c.Message) << c.Text;
}

TEST(TspReader, TheLargestCoordinatesGiveFiniteLengths) {
  const TspFile file =
      ParseTspText(Header() + "NODE_COORD_SECTION\n1 -1e153 -1e153\n2 1e153 1e153\n3 -1e153 1e153\n");
  EXPECT_EQ(file.Nodes[1].X, 1e153L);
  const double dx = static_cast<double>(file.Nodes[1].X - file.Nodes[0].X);
  const double dy = static_cast<double>(file.Nodes[1].Y - file.Nodes[0].Y);
  EXPECT_TRUE(std::isfinite(dx * dx + dy * dy));
}

// The node array follows the nodes read, not DIMENSION: a file that names
// far more nodes than it holds (blank lines make it large enough to pass
// the size check) fails as a bad file, without a block sized by DIMENSION.
TEST(TspReader, DimensionReservesNothing) {
  const std::string text =
      Header("1000000") + "NODE_COORD_SECTION\n1 0 0\n2 1 1\n3 2 2\n" + std::string(6000000, '\n');
  LargestAllocation = 0;
  EXPECT_EQ(TspError(text), "the file ends after 3 of 1000000 nodes (DIMENSION)");
  EXPECT_LT(LargestAllocation, std::size_t(1) << 16);
}

TEST(TspReader, ToldApartFromNodeFilesByTheFirstLine) {
  const struct {
    const char* Text;
    bool Tsp;
  } cases[] = {
      {"NAME : x\n", true},
      {"\n\n  TYPE:TSP\n", true},
      {"DIMENSION\t: 5", true},
      {"0.5 0.25\n1 1\n", false},
      {"", false},
      {"\n\n", false},
      {":x\n", false},
      {"1e-3 2\nNAME : x\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeTsp(c.Text), c.Tsp) << c.Text;
}

TEST(TourWriter, WritesTheOpenRouteOneBased) {
  RouteLengths lengths;
  lengths.Exact = 3.5L;
  EXPECT_EQ(
      TourText("demo", {0, 2, 1, 3}, lengths),
      "NAME : demo\nCOMMENT : Length = 3.5, open path with fixed ends from node 1 to node 4, not a closed "
      "tour: length "
      "3.5 (exact Euclidean) without an edge back to node 1\nTYPE : TOUR\n"
      "DIMENSION : 4\nTOUR_SECTION\n1\n3\n2\n4\n-1\nEOF\n");
  // A name from a file must not break the header into two entries.
  const std::string tour = TourText("a\nTYPE : X", {0}, RouteLengths{});
  EXPECT_EQ(tour.substr(0, tour.find('\n')), "NAME : a\\x0ATYPE : X");
}

std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// Every number in the picture, as read back: text beyond the long double
// range reads as infinite, text that is no number as NaN.
std::vector<long double> Numbers(const std::string& svg) {
  std::vector<long double> numbers;
  const auto read = [&](const std::string& list) {
    const char* at = list.c_str();
    while (*at) {
      char* end = nullptr;
      const long double v = std::strtold(at, &end);
      if (end == at) {
        numbers.push_back(NAN);
        return;
      }
      numbers.push_back(v);
      at = end;
      while (*at == ' ' || *at == ',' || *at == '%') ++at;
    }
  };
  for (const std::string& text : All(svg, "\\s(?:cx|cy|r|x|y|width|height|stroke-width)=\"([^\"]*)\""))
    read(text);
  for (const std::string& list : All(svg, "(?:viewBox|points)=\"([^\"]*)\"")) read(list);
  return numbers;
}

TEST(SvgWriter, BoxRouteAndEndsFollowThePointsWithYEitherWay) {
  // A box 200 wide and 100 high far from the origin; the margin is 3% of
  // the larger side (6). Three points in a row, 111.8 apart: the median
  // nearest gap puts the point marks and the route at their caps, 0.4% and
  // 0.15% of the side (0.8 and 0.3). Y up negates Y.
  const std::vector<TNode> nodes = {{1000, 500, 0, 0}, {1200, 600, 0, 0}, {1100, 550, 0, 0}};
  struct Case {
    bool YUp;
    const char* ViewBox;
    const char* Route;
    const char* Start;
    const char* End;
  };
  const Case cases[] = {
      {false, "994 494 212 112", "1000,500 1100,550 1200,600",
       "<circle cx=\"1000\" cy=\"500\" r=\"1.6\" fill=\"red\" stroke=\"white\" stroke-width=\"0.4\"/>",
       "<circle cx=\"1200\" cy=\"600\" r=\"1.6\" fill=\"blue\" stroke=\"white\" stroke-width=\"0.4\"/>"},
      {true, "994 -606 212 112", "1000,-500 1100,-550 1200,-600",
       "<circle cx=\"1000\" cy=\"-500\" r=\"1.6\" fill=\"red\" stroke=\"white\" stroke-width=\"0.4\"/>",
       "<circle cx=\"1200\" cy=\"-600\" r=\"1.6\" fill=\"blue\" stroke=\"white\" stroke-width=\"0.4\"/>"},
  };
  for (const Case& c : cases) {
    const std::string svg = SvgText(nodes, {0, 2, 1}, c.YUp, false);
    // The picture fills its viewer; the view box keeps the aspect.
    EXPECT_NE(svg.find(std::string("width=\"100%\" height=\"100%\" viewBox=\"") + c.ViewBox + "\""),
              std::string::npos)
        << svg;
    EXPECT_EQ(All(svg, "points=\"([^\"]*)\""), std::vector<std::string>{c.Route});
    EXPECT_EQ(All(svg, "<circle [^>]* r=\"(0.8)\"/>").size(), 3u) << svg;
    EXPECT_NE(svg.find("stroke-width=\"0.3\""), std::string::npos);
    // Marks, then the route above them, then the start and the end on top.
    const std::size_t route = svg.find("<polyline"), start = svg.find(c.Start), end = svg.find(c.End);
    EXPECT_LT(svg.rfind("r=\"0.8\""), route);
    EXPECT_LT(route, start);
    EXPECT_LT(start, end);
    EXPECT_NE(end, std::string::npos) << svg;
  }
  // A closed tour draws its edge back to the start: a polygon, same points.
  const std::string closed = SvgText(nodes, {0, 2, 1}, false, true);
  EXPECT_EQ(closed.find("<polyline"), std::string::npos);
  EXPECT_NE(closed.find("<polygon fill=\"none\""), std::string::npos) << closed;
  EXPECT_EQ(All(closed, "points=\"([^\"]*)\""), std::vector<std::string>{cases[0].Route});
}

TEST(SvgWriter, PointMarksFollowTheDensity) {
  // A 10 x 10 grid of spacing 1 beside a far corner point: the median
  // nearest gap is 1, so the marks are 0.35 and the route 0.1 however large
  // the box; a repeated point leaves the median alone.
  std::vector<TNode> nodes;
  for (int i = 0; i < 100; ++i)
    nodes.push_back({static_cast<Extended>(i % 10), static_cast<Extended>(i / 10), 0, 0});
  nodes.push_back({9, 9, 0, 0});
  nodes.push_back({100, 100, 0, 0});
  std::vector<int32_t> route(nodes.size());
  for (std::size_t i = 0; i < route.size(); ++i) route[i] = static_cast<int32_t>(i);
  const std::string svg = SvgText(nodes, route, false, false);
  EXPECT_EQ(All(svg, "<circle [^>]* r=\"(0.35)\"/>").size(), nodes.size()) << svg.substr(0, 600);
  EXPECT_NE(svg.find("stroke=\"black\" stroke-width=\"0.1\""), std::string::npos);
  // The ends are sized from the box: 0.8% of the side, 100.
  EXPECT_EQ(All(svg, "r=\"(0.8)\" fill=\"(?:red|blue)\"").size(), 2u);
}

TEST(SvgWriter, LargeSetsKeepTheRouteAndTheEndsWithoutPointMarks) {
  // One node more than the marked most: no point marks, but the route and
  // both end discs; the route's width still follows the spacing.
  const int n = static_cast<int>(SvgMarkedNodesMost) + 1;
  std::vector<TNode> nodes;
  std::vector<int32_t> route;
  for (int i = 0; i < n; ++i) {
    nodes.push_back({static_cast<Extended>(i % 200), static_cast<Extended>(i / 200), 0, 0});
    route.push_back(i);
  }
  const std::string svg = SvgText(nodes, route, true, false);
  // Plain searches: std::regex is slow on a text this long.
  const auto count = [&](const std::string& needle) {
    std::size_t found = 0;
    for (std::size_t at = svg.find(needle); at != std::string::npos; at = svg.find(needle, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("<circle "), 2u);
  EXPECT_EQ(count("fill=\"red\""), 1u);
  EXPECT_EQ(count("fill=\"blue\""), 1u);
  const std::string head = svg.substr(svg.find("<polyline"), 200);
  const std::vector<std::string> width = All(head, "stroke-width=\"([^\"]*)\"");
  ASSERT_EQ(width.size(), 1u);
  EXPECT_GT(std::stold(width[0]), 0.05L);
  EXPECT_LT(std::stold(width[0]), 0.3L);
}

TEST(SvgWriter, EveryNumberStaysFiniteWhateverTheCoordinates) {
  // Spans that overflow the extended type, spots, repeats and subnormals:
  // the picture still has a box, and no number in it is infinite or NaN.
  constexpr Extended Huge = std::numeric_limits<Extended>::max(), Tiny = 1e-4940L;
  const std::vector<std::vector<TNode>> sets = {
      {{-Huge, -Huge, 0, 0}, {Huge, Huge, 0, 0}, {0, Huge, 0, 0}},
      {{Huge, 1, 0, 0}, {Huge, 1, 0, 0}},
      {{0.5L, 0.5L, 0, 0}},
      {{0, 0, 0, 0}, {Tiny, Tiny, 0, 0}, {2 * Tiny, 0, 0, 0}},
      {{1e30L, 1e30L, 0, 0}, {1e30L + 1e16L, 1e30L, 0, 0}},
  };
  for (const std::vector<TNode>& nodes : sets) {
    std::vector<int32_t> route(nodes.size());
    for (std::size_t i = 0; i < route.size(); ++i) route[i] = static_cast<int32_t>(i);
    for (const bool yUp : {false, true}) {
      const std::string svg = SvgText(nodes, route, yUp, false);
      const std::vector<long double> numbers = Numbers(svg);
      EXPECT_GT(numbers.size(), 8u) << svg;
      for (const long double v : numbers) EXPECT_TRUE(std::isfinite(v)) << svg;
      const std::vector<std::string> box = All(svg, "viewBox=\"[^ ]* [^ ]* ([^ ]*) ");
      ASSERT_EQ(box.size(), 1u);
      EXPECT_GT(std::strtold(box[0].c_str(), nullptr), 0) << svg;
    }
  }
}

TEST(SvgWriter, OneSpotStillGetsABox) {
  // A single node: the box is its margin alone, as if the points spanned
  // 1, and the end disc (drawn last) lies on top of the start disc.
  const std::string svg = SvgText({{0.5L, 0.5L, 0, 0}}, {0}, false, false);
  EXPECT_NE(svg.find("viewBox=\"0.47 0.47 0.06 0.06\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<polyline"), std::string::npos);
  EXPECT_LT(svg.find("fill=\"red\""), svg.find("fill=\"blue\""));
}

TEST(PictureFit, LargeCoordinatesLandInsideThePictureWithTheirAspect) {
  std::vector<TNode> nodes = {{1e12L, 5e11L, 0, 0}, {3e12L, 5e11L, 0, 0}, {2e12L, 1.5e12L, 0, 0}};
  FitPixelsToPicture(nodes);
  // 2e12 wide and 1e12 high: x spans 6..394; y spans half that, centred.
  EXPECT_EQ(nodes[0].PX, 6);
  EXPECT_EQ(nodes[1].PX, 394);
  EXPECT_EQ(nodes[2].PX, 200);
  EXPECT_EQ(nodes[0].PY, 103);
  EXPECT_EQ(nodes[2].PY, 297);

  std::vector<TNode> same = {{-7, -7, 0, 0}, {-7, -7, 0, 0}};
  FitPixelsToPicture(same);
  EXPECT_EQ(same[1].PX, 200);
  EXPECT_EQ(same[1].PY, 200);
}

TEST(Printable, BinaryBytesAreEscapedAndLongFieldsCut) {
  EXPECT_EQ(PrintableText("a\x01\x7F\xC3\xB6\\", 100, true), "a\\x01\\x7F\\xC3\\xB6\\\\");
  EXPECT_EQ(PrintableText("N\xC3\xB6rrevik\t", 100, false), "N\xC3\xB6rrevik\\x09");
  EXPECT_EQ(PrintableText("abcdef", 3, true), "abc...");

  EXPECT_EQ(PrintableMessage("'\x1B[31m\x01 ' is not a valid floating point value"),
            "'\\x1B[31m\\x01 ' is not a valid floating point value");
  const std::string longField(5000, '7');
  EXPECT_EQ(PrintableMessage("'" + longField + "' is not a valid floating point value"),
            "'" + std::string(40, '7') + "...' is not a valid floating point value");
  EXPECT_EQ(PrintableMessage("File not found"), "File not found");
  // Paths and the readers' own messages are escaped once: a Windows path
  // keeps single backslashes, a .tsp message's quoted \\ stays as it is.
  EXPECT_EQ(PrintablePath("samples\\nothere.tsp\x1B"), "samples\\nothere.tsp\\x1B");
  EXPECT_EQ(PrintableMessage("line 7: x '0.5\\\\x' is not a number"), "line 7: x '0.5\\\\x' is not a number");
}

// --- The .tsp library's metrics, read from the file and summed over a route.

// Route 0, 1, ..., n-1 through the file's nodes, in the metric it names.
double FileRouteLength(const TspFile& file, bool closed) {
  std::vector<double> x, y;
  std::vector<int32_t> route;
  for (const TNode& node : file.Nodes) {
    route.push_back(static_cast<int32_t>(x.size()));
    x.push_back(static_cast<double>(node.X));
    y.push_back(static_cast<double>(node.Y));
  }
  return MetricRouteLength(file.Metric, x, y, route, closed);
}

TEST(TspMetric, RouteLengthsInEachMetricMatchHandComputedOnes) {
  // Edges of the plane set: 5.325 (sqrt 28.36), 7, 4.4, 2.5, closing 12.5.
  // EUC_2D rounds each to the nearest integer, halves up (2.5 -> 3);
  // CEIL_2D rounds up; ATT takes sqrt(d^2 / 10) and rounds up where rounding
  // to the nearest went down: 1.684 -> 2, 2.214 -> 3, 1.391 -> 2, 0.791 -> 1,
  // 3.953 -> 4.
  const std::string plane = "1 0 0\n2 3 4.4\n3 10 4.4\n4 10 0\n5 12.5 0\n";
  // GEO: DDD.MM latitude and longitude; -1.30 is 1.5 degrees south. Great
  // circle lengths with the library's pi and radius 6378.388, each plus one
  // and truncated: 166.99 -> 167, 111.32 -> 112, 55.65 -> 56, closing
  // 283.82 -> 284.
  const std::string globe = "1 -1.30 0\n2 0 0\n3 1.00 0\n4 1.00 0.30\n";
  const struct {
    const char* Type;
    const std::string& Nodes;
    EdgeMetric Metric;
    double Open, Closed;
  } cases[] = {
      {"EUC_2D", plane, EdgeMetric::Euc2D, 5 + 7 + 4 + 3, 5 + 7 + 4 + 3 + 13},
      {"CEIL_2D", plane, EdgeMetric::Ceil2D, 6 + 7 + 5 + 3, 6 + 7 + 5 + 3 + 13},
      {"ATT", plane, EdgeMetric::Att, 2 + 3 + 2 + 1, 2 + 3 + 2 + 1 + 4},
      {"geo", globe, EdgeMetric::Geo, 167 + 112 + 56, 167 + 112 + 56 + 284},
  };
  for (const auto& c : cases) {
    const std::string count = c.Nodes == plane ? "5" : "4";
    const TspFile file = ParseTspText(Header(count, c.Type) + "NODE_COORD_SECTION\n" + c.Nodes);
    EXPECT_EQ(file.Metric, c.Metric) << c.Type;
    EXPECT_EQ(FileRouteLength(file, false), c.Open) << c.Type;
    EXPECT_EQ(FileRouteLength(file, true), c.Closed) << c.Type;
  }
}

TEST(TourWriter, SaysWhichKindOfRouteItHoldsAndItsMetricLength) {
  RouteLengths lengths;
  lengths.Closed = true;
  lengths.Exact = 31.5L;
  lengths.MetricName = "EUC_2D";
  lengths.InMetric = 32;
  const std::string tour = TourText("t5", {0, 1, 2, 3, 4}, lengths);
  EXPECT_EQ(
      tour.substr(0, tour.find("TYPE")),
      "NAME : t5\nCOMMENT : Length = 32, closed tour from node 1, length 31.5 (exact Euclidean), 32 (EUC_2D) "
      "with the edge back to node 1\n");
  lengths.Closed = false;
  const std::string open = TourText("t5", {0, 2, 1, 3, 4}, lengths);
  EXPECT_NE(open.find("COMMENT : Length = 32, open path with fixed ends from node 1 to node 5, not a closed "
                      "tour: length 31.5 (exact Euclidean), 32 (EUC_2D) without an edge back to node 1\n"),
            std::string::npos)
      << open;
  // A matrix file has no Euclidean length: the matrix's alone.
  lengths.Closed = true;
  lengths.MatrixOnly = true;
  lengths.MetricName = "EXPLICIT";
  lengths.Exact = lengths.InMetric = 40;
  const std::string matrix = TourText("t5", {0, 1, 2, 3, 4}, lengths);
  EXPECT_EQ(
      matrix.substr(0, matrix.find("TYPE")),
      "NAME : t5\nCOMMENT : Length = 40, closed tour from node 1, length 40 (EXPLICIT) with the edge back "
      "to node 1\n");
}

}  // namespace
