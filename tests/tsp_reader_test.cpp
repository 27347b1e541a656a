// The .tsp reader's header entries, explicit matrices and chunked input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "tests/TspErrorText.h"
#include "formats/TspReader.h"
#include "nodes/Pixels.h"
#include "picture/Picture.h"
#include "improve/MatrixMetric.h"
#include "nodes/Errors.h"

// The largest single allocation since a test reset it (formats suite).
extern std::size_t LargestAllocation;

namespace {

// The 14 cities of the library's classic GEO file, with its header as
// published: EDGE_WEIGHT_FORMAT and DISPLAY_DATA_TYPE among the entries.
const char* const Burma14 =
    "NAME: burma14\nTYPE: TSP\nCOMMENT: 14-Staedte in Burma (Zaw Win)\nDIMENSION: 14\n"
    "EDGE_WEIGHT_TYPE: GEO\nEDGE_WEIGHT_FORMAT: FUNCTION \nDISPLAY_DATA_TYPE: COORD_DISPLAY\n"
    "NODE_COORD_SECTION\n"
    "   1  16.47       96.10\n   2  16.47       94.44\n   3  20.09       92.54\n"
    "   4  22.39       93.37\n   5  25.23       97.24\n   6  22.00       96.05\n"
    "   7  20.47       97.02\n   8  17.20       96.29\n   9  16.30       97.38\n"
    "  10  14.05       98.12\n  11  16.53       97.38\n  12  21.52       95.59\n"
    "  13  19.41       97.13\n  14  20.09       94.55\nEOF\n";

// The shortest closed tour by dynamic programming over subsets: what the
// library publishes as the optimum of a small file.
int64_t ShortestTour(int n, const std::function<int64_t(int, int)>& length) {
  const int64_t none = INT64_MAX / 4;
  std::vector<int64_t> best(static_cast<std::size_t>(n) << n, none);
  best[(1u << 0) * n + 0] = 0;
  for (uint32_t set = 1; set < (1u << n); set += 2)
    for (int last = 0; last < n; ++last) {
      const int64_t here = best[set * n + last];
      if (here == none || !(set >> last & 1)) continue;
      for (int next = 1; next < n; ++next)
        if (!(set >> next & 1)) {
          int64_t& to = best[(set | 1u << next) * n + next];
          to = std::min(to, here + length(last, next));
        }
    }
  int64_t shortest = none;
  for (int last = 1; last < n; ++last)
    shortest = std::min(shortest, best[((1u << n) - 1) * n + last] + length(last, 0));
  return shortest;
}

TEST(TspHeader, TheClassicGeoFileIsReadWithItsMapUpright) {
  const TspFile file = ParseTspText(Burma14);
  ASSERT_EQ(file.Nodes.size(), 14u);
  EXPECT_EQ(file.Metric, EdgeMetric::Geo);
  EXPECT_FALSE(file.Explicit);
  // The published optimum of this file is 3323 in its metric.
  const auto geo = [&](int a, int b) {
    return static_cast<int64_t>(MetricDistance(
        EdgeMetric::Geo, static_cast<double>(file.Nodes[a].X), static_cast<double>(file.Nodes[a].Y),
        static_cast<double>(file.Nodes[b].X), static_cast<double>(file.Nodes[b].Y)));
  };
  EXPECT_EQ(ShortestTour(14, geo), 3323);
  // Pictures: X the longitude, Y the latitude, in degrees (96.10 is 96 1/6).
  ASSERT_EQ(file.Picture.size(), 14u);
  EXPECT_NEAR(static_cast<double>(file.Picture[0].X), 96 + 10 / 60.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(file.Picture[0].Y), 16 + 47 / 60.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(file.Picture[4].Y), 25 + 23 / 60.0, 1e-12);
}

TEST(TspHeader, EachEntryAcceptedOrRefusedWithItsLine) {
  // Line 1 is NAME; the entry under test is line 2, then DIMENSION and
  // EDGE_WEIGHT_TYPE (lines 3, 4) unless the entry replaces them.
  const std::string nodes = "NODE_COORD_SECTION\n1 0 0\n2 3 4\n";
  const auto file = [&](const std::string& entry, const std::string& type = "EUC_2D") {
    return "NAME : v\n" + entry + "\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : " + type + "\n" + nodes;
  };
  const struct {
    std::string Text;
    const char* Error;  // null: accepted
  } cases[] = {
      {file("EDGE_WEIGHT_FORMAT : FUNCTION"), nullptr},
      {file("edge_weight_format:function"), nullptr},
      {file("NODE_COORD_TYPE : TWOD_COORDS"), nullptr},
      {file("DISPLAY_DATA_TYPE : COORD_DISPLAY"), nullptr},
      {file("DISPLAY_DATA_TYPE : TWOD_DISPLAY"), nullptr},
      {file("DISPLAY_DATA_TYPE : NO_DISPLAY"), nullptr},
      {file("CAPACITY : 100"), nullptr},
      {file("COMMENT : a : b"), nullptr},
      {file("TYPE : TSP"), nullptr},
      {file("TYPE : ATSP"), "line 2: TYPE 'ATSP' is not TSP"},
      {file("TYPE : CVRP"), "line 2: TYPE 'CVRP' is not TSP"},
      {file("NODE_COORD_TYPE : THREED_COORDS"),
       "line 2: NODE_COORD_TYPE THREED_COORDS is not supported: the nodes must lie in the plane "
       "(TWOD_COORDS)"},
      {file("NODE_COORD_TYPE : NO_COORDS"),
       "line 4: NODE_COORD_TYPE NO_COORDS with EDGE_WEIGHT_TYPE EUC_2D: its lengths are measured between "
       "coordinates"},
      {file("NODE_COORD_TYPE : POLAR"), "line 2: NODE_COORD_TYPE 'POLAR' is not TWOD_COORDS or NO_COORDS"},
      {file("DISPLAY_DATA_TYPE : THREED_DISPLAY"),
       "line 2: DISPLAY_DATA_TYPE 'THREED_DISPLAY' is not COORD_DISPLAY, TWOD_DISPLAY or NO_DISPLAY"},
      {file("EDGE_WEIGHT_FORMAT : FULL_MATRIX"),
       "line 4: EDGE_WEIGHT_FORMAT FULL_MATRIX with EDGE_WEIGHT_TYPE EUC_2D: a matrix needs EXPLICIT"},
      {file("EDGE_WEIGHT_FORMAT : UPPER_TRIANGLE"),
       "line 2: EDGE_WEIGHT_FORMAT 'UPPER_TRIANGLE' is not supported, only FUNCTION and the symmetric "
       "FULL_MATRIX, UPPER_ROW, LOWER_ROW, UPPER_DIAG_ROW, LOWER_DIAG_ROW, UPPER_COL, LOWER_COL, "
       "UPPER_DIAG_COL and LOWER_DIAG_COL"},
      {file("EDGE_WEIGHT_FORMAT : FUNCTION", "EXPLICIT"),
       "line 4: EDGE_WEIGHT_FORMAT FUNCTION with EDGE_WEIGHT_TYPE EXPLICIT: the weights need a matrix "
       "format"},
      {file("EDGE_DATA_FORMAT : EDGE_LIST"),
       "line 2: EDGE_DATA_FORMAT is not supported: a route here may take any edge between two nodes"},
      {file("COMMENT : x", "EUC_3D"),
       "line 4: EDGE_WEIGHT_TYPE 'EUC_3D' is not supported, only EUC_2D, CEIL_2D, ATT, GEO and EXPLICIT"},
      {file("DEMAND : 3"), "line 2: unknown header entry 'DEMAND'"},
      // Sections the solver has no use for, each named, also after the nodes.
      {file("COMMENT : x") + "FIXED_EDGES_SECTION\n1 2\n-1\n",
       "line 8: FIXED_EDGES_SECTION is not supported: edges that every tour must take are not kept"},
      {"NAME : v\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 3 4\n"
       "FIXED_EDGES_SECTION\n1 2\n-1\nEOF\n",
       "line 7: FIXED_EDGES_SECTION is not supported: edges that every tour must take are not kept"},
      {"NAME : v\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n1 0 0\nFIXED_EDGES_SECTION\n",
       "line 6: 'FIXED_EDGES_SECTION' after 1 of 2 nodes (DIMENSION)"},
      {file("COMMENT : x") + "DEMAND_SECTION\n",
       "line 8: DEMAND_SECTION belongs to vehicle routing files, not to TSP"},
      {file("COMMENT : x") + "TOUR_SECTION\n", "line 8: TOUR_SECTION: this is a TOUR file, not a TSP file"},
      {file("COMMENT : x") + "NODE_COORD_SECTION\n", "line 8: NODE_COORD_SECTION comes twice"},
      {"NAME : v\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 3 4\nDIMENSION : "
       "3\n",
       "line 7: DIMENSION after the data: it belongs before the sections"},
  };
  for (const auto& c : cases) EXPECT_EQ(TspError(c.Text), c.Error ? c.Error : "(no error)") << c.Text;
}

// Three towns: west and east on one latitude, and one further north of the
// western. A map puts east to the right and north up, in the SVG (whose Y
// runs down, negated for maps) and in the BMP picture's pixels (rows down).
TEST(TspHeader, AGeoFileIsDrawnAsAMap) {
  TspFile file = ParseTspText(
      "NAME : map3\nTYPE : TSP\nDIMENSION : 3\nEDGE_WEIGHT_TYPE : GEO\nNODE_COORD_SECTION\n"
      "1 10.00 100.00\n2 10.00 110.00\n3 12.30 100.00\nEOF\n");
  ASSERT_EQ(file.Picture.size(), 3u);
  const std::string svg = SvgText(file.Picture, {0, 1, 2}, /*yUp=*/true, false);
  std::smatch points;
  ASSERT_TRUE(std::regex_search(svg, points, std::regex("points=\"([^\"]*)\""))) << svg;
  EXPECT_EQ(points[1], "100,-10 110,-10 100,-12.5");
  FitPixelsToPicture(file.Nodes, file.Picture);
  const TNode &west = file.Nodes[0], &east = file.Nodes[1], &north = file.Nodes[2];
  EXPECT_EQ(west.PX, RoundHalfUp(PictureWidth * 0.015L));
  EXPECT_EQ(east.PX, RoundHalfUp(PictureWidth * 0.985L));
  EXPECT_EQ(north.PX, west.PX);
  EXPECT_EQ(east.PY, west.PY);
  EXPECT_LT(north.PY, west.PY);
  // The solve keeps the coordinates as written.
  EXPECT_EQ(file.Nodes[2].X, 12.3L);
}

// A coordinate file may place its nodes for pictures elsewhere.
TEST(TspHeader, DisplayDataPlacesThePicture) {
  const TspFile file = ParseTspText(
      "NAME : d\nDIMENSION : 3\nEDGE_WEIGHT_TYPE : ATT\nDISPLAY_DATA_TYPE : TWOD_DISPLAY\n"
      "NODE_COORD_SECTION\n1 0 0\n2 30 40\n3 6 8\nDISPLAY_DATA_SECTION\n3 0.5 0.25\n1 1 2\n2 -1 4\nEOF\n");
  ASSERT_EQ(file.Nodes.size(), 3u);
  EXPECT_EQ(file.Nodes[1].X, 30);
  ASSERT_EQ(file.Picture.size(), 3u);
  EXPECT_EQ(file.Picture[0].X, 1);
  EXPECT_EQ(file.Picture[1].Y, 4);
  EXPECT_EQ(file.Picture[2].X, 0.5L);
  EXPECT_EQ(TspError("NAME : d\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n1 0 0\n2 3 4\n"
                     "DISPLAY_DATA_SECTION\n1 0 0\n"),
            "the file ends after 1 of 2 nodes of DISPLAY_DATA_SECTION (DIMENSION)");
}

// --- EDGE_WEIGHT_TYPE EXPLICIT.

// The symmetric 5-node matrix every format below writes:
//   0 3 4 2 7 / 3 0 4 6 3 / 4 4 0 5 8 / 2 6 5 0 6 / 7 3 8 6 0
const int32_t Five[5][5] = {
    {0, 3, 4, 2, 7}, {3, 0, 4, 6, 3}, {4, 4, 0, 5, 8}, {2, 6, 5, 0, 6}, {7, 3, 8, 6, 0}};

std::string Explicit(const std::string& format, const std::string& weights,
                     const std::string& dimension = "5") {
  return "NAME : m5\nTYPE : TSP\nDIMENSION : " + dimension +
         "\nEDGE_WEIGHT_TYPE : EXPLICIT\nEDGE_WEIGHT_FORMAT : " + format + "\nEDGE_WEIGHT_SECTION\n" +
         weights;
}

TEST(TspMatrix, EveryFormatGivesTheSameLengths) {
  // Numbers break across lines anywhere; the column formats list the
  // other triangle's pairs, which for a symmetric matrix is the same text.
  const std::string upper = "3 4 2 7\n4 6 3\n5 8\n6\n";
  const std::string lower = "3\n4 4 2 6 5\n7 3\n8 6";
  const std::string upperDiag = "0 3 4 2 7 0 4 6 3 0 5 8 0 6 0\nEOF\n";
  const std::string lowerDiag = "0\r\n3 0\r\n4 4 0\r\n2 6 5 0\r\n7 3 8 6 0\r\n";
  const struct {
    const char* Format;
    std::string Weights;
  } cases[] = {
      {"FULL_MATRIX", "0 3 4 2 7\n3 0 4 6 3\n4 4 0 5 8\n 2 6 5 0 6\n7 3 8 6 0\nEOF\n"},
      {"full_matrix", "  0 3 4 2 7 3 0 4 6 3 4 4 0 5 8 2 6 5 0 6 7 3 8 6 0"},
      {"UPPER_ROW", upper},
      {"LOWER_COL", upper},
      {"LOWER_ROW", lower},
      {"UPPER_COL", lower},
      {"UPPER_DIAG_ROW", upperDiag},
      {"LOWER_DIAG_COL", upperDiag},
      {"LOWER_DIAG_ROW", lowerDiag},
      {"UPPER_DIAG_COL", lowerDiag},
  };
  for (const auto& c : cases) {
    const TspFile file = ParseTspText(Explicit(c.Format, c.Weights));
    EXPECT_TRUE(file.Explicit);
    EXPECT_TRUE(file.Nodes.empty());
    EXPECT_EQ(file.Dimension, 5);
    ASSERT_EQ(file.Matrix.Count, 5) << c.Format;
    EXPECT_EQ(file.Matrix.Weights.size(), 10u);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        EXPECT_EQ(file.Matrix.At(i, j), Five[i][j]) << c.Format << " " << i << "," << j;
    // By hand: 3 + 4 + 5 + 6, closed + 7; 2 + 6 + 3 + 8, closed + 4.
    EXPECT_EQ(MatrixRouteLength(file.Matrix, {0, 1, 2, 3, 4}, false), 18) << c.Format;
    EXPECT_EQ(MatrixRouteLength(file.Matrix, {0, 1, 2, 3, 4}, true), 25) << c.Format;
    EXPECT_EQ(MatrixRouteLength(file.Matrix, {0, 3, 1, 4, 2}, false), 19) << c.Format;
    EXPECT_EQ(MatrixRouteLength(file.Matrix, {0, 3, 1, 4, 2}, true), 23) << c.Format;
  }
}

TEST(TspMatrix, DisplayDataGivesThePicture) {
  const TspFile file = ParseTspText(Explicit("UPPER_ROW",
                                             "3 4 2 7 4 6 3 5 8 6\nDISPLAY_DATA_SECTION\n"
                                             "1 0 0\n2 1 0\n3 2 0\n4 3 0\n5 4 1.5\nEOF\n"));
  ASSERT_EQ(file.Picture.size(), 5u);
  EXPECT_EQ(file.Picture[4].Y, 1.5L);
  EXPECT_EQ(file.Matrix.At(4, 3), 6);
}

TEST(TspMatrix, RefusedWithTheLineThatSaysWhy) {
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      {Explicit("FULL_MATRIX", "0 3 4 2 7\n3 0 4 6 3\n4 4 0 5 8\n2 6 9 0 6\n7 3 8 6 0\n"),
       "line 10: the matrix is not symmetric: row 4, column 3 holds 9 but row 3, column 4 holds 5; only "
       "symmetric matrices are read"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 6 3\n5 8\n"),
       "the file ends after 9 of 10 edge weights (UPPER_ROW, DIMENSION 5)"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 6 3\n5 8\nEOF\n"),
       "the file ends after 9 of 10 edge weights (UPPER_ROW, DIMENSION 5)"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 6 3\n5 8\nDISPLAY_DATA_SECTION\n"),
       "line 10: 'DISPLAY_DATA_SECTION' after 9 of 10 edge weights (UPPER_ROW, DIMENSION 5)"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 6 3\n5 8 6 1\n"),
       "line 9: '1' after the last of 10 edge weights (UPPER_ROW, DIMENSION 5)"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 6.5 3\n5 8 6\n"),
       "line 8: edge weight '6.5' is not a whole number from 0 to 2147483647"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 -6 3\n5 8 6\n"),
       "line 8: edge weight '-6' is not a whole number from 0 to 2147483647"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 2147483648 3\n5 8 6\n"),
       "line 8: edge weight '2147483648' is not a whole number from 0 to 2147483647"},
      {Explicit("UPPER_ROW", "3 4 2 7\n4 six 3\n5 8 6\n"),
       "line 8: edge weight 'six' is not a whole number from 0 to 2147483647"},
      {"NAME : m\nDIMENSION : 5\nEDGE_WEIGHT_TYPE : EXPLICIT\nEDGE_WEIGHT_SECTION\n1\n",
       "line 4: EDGE_WEIGHT_SECTION before any EDGE_WEIGHT_FORMAT"},
      {"NAME : m\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : EUC_2D\nEDGE_WEIGHT_SECTION\n1\n",
       "line 4: EDGE_WEIGHT_SECTION with EDGE_WEIGHT_TYPE EUC_2D, not EXPLICIT"},
      {"NAME : m\nDIMENSION : 2\nEDGE_WEIGHT_TYPE : EXPLICIT\nEDGE_WEIGHT_FORMAT : UPPER_ROW\n",
       "no EDGE_WEIGHT_SECTION in the file"},
      {Explicit("UPPER_ROW", "1\n", "15001"),
       "line 6: DIMENSION 15001 is too many nodes for a matrix: at most 15000, whose lengths take 450 MB"},
      {Explicit("UPPER_ROW", "1 2 3\n", "10000"), "DIMENSION 10000 is more edge weights than the file holds"},
  };
  for (const auto& c : cases) EXPECT_EQ(TspError(c.Text), c.Error) << c.Text;
}

// --- Chunked input.

TspFile ReadInChunks(const std::string& text, std::size_t chunk, uint64_t hint) {
  TspTextReader reader(hint);
  for (std::size_t at = 0; at < text.size(); at += chunk)
    reader.Feed(text.data() + at, text.data() + std::min(text.size(), at + chunk));
  return reader.Finish();
}

TEST(TspStream, ChunksCutAnywhereReadAsTheWholeText) {
  // CR LF and CR alone, a BOM, tabs, numbers cut by every chunk size.
  const std::string nodes =
      "\xEF\xBB\xBFNAME: c\r\nDIMENSION: 4\rEDGE_WEIGHT_TYPE:\tEUC_2D\r\nNODE_COORD_SECTION\r\n"
      "2 123.25 -4e2\r\n1\t7 8\r\r\n4 0.125 1\n3 1e1 2e-1\r\nEOF\r\n";
  const std::string matrix = Explicit("LOWER_DIAG_ROW", "0\r\n3 0\r4 4 0\r\n2 6 5 0\n7 3 8 6 0");
  const TspFile wantNodes = ParseTspText(nodes);
  ASSERT_EQ(wantNodes.Nodes.size(), 4u);
  EXPECT_EQ(wantNodes.Nodes[0].X, 7);
  EXPECT_EQ(wantNodes.Nodes[1].Y, -400);
  for (const std::size_t chunk : {1u, 2u, 3u, 5u, 7u, 64u}) {
    for (const uint64_t hint : {uint64_t(0), uint64_t(nodes.size())}) {
      const TspFile file = ReadInChunks(nodes, chunk, hint);
      ASSERT_EQ(file.Nodes.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(file.Nodes[i].X, wantNodes.Nodes[i].X) << chunk;
        EXPECT_EQ(file.Nodes[i].Y, wantNodes.Nodes[i].Y) << chunk;
      }
      EXPECT_EQ(file.Name, "c");
    }
    const TspFile m = ReadInChunks(matrix, chunk, 0);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) EXPECT_EQ(m.Matrix.At(i, j), Five[i][j]) << chunk;
  }
  // Line numbers count CR LF once and a lone CR as a line end.
  EXPECT_EQ(
      TspError("NAME: c\r\nDIMENSION: 2\rEDGE_WEIGHT_TYPE: EUC_2D\r\nNODE_COORD_SECTION\r\n1 0 0\r2 x 0\r\n"),
      "line 6: x 'x' is not a number");
}

// A file of one long line is held as what it holds, not as its text: a
// matrix of 2000 nodes on one line (some 12 MB) takes its 8 MB of
// weights, fed in chunks of 1 MiB; a line of a megabyte and more that is no
// header line is refused once it passes the bound.
TEST(TspStream, MemoryFollowsTheDataNotTheLineLength) {
  const int n = 2000;
  std::string text = Explicit("FULL_MATRIX", "", std::to_string(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) text += std::to_string(i == j ? 0 : 100000 + i + j) + ' ';
  LargestAllocation = 0;
  const TspFile file = ReadInChunks(text, std::size_t(1) << 20, 0);
  EXPECT_EQ(file.Matrix.At(1999, 3), 100000 + 2002);
  EXPECT_LE(LargestAllocation, MatrixEntries(n) * sizeof(int32_t) + 4096);

  std::string junk(3 << 20, 'x');
  LargestAllocation = 0;
  EXPECT_EQ(TspError("NAME " + junk),
            "line 1: a line of more than 1048576 bytes: 'NAME xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not "
            "a header "
            "line");
  // ParseTspText is handed the whole text; the reader's own copies stay small.
  EXPECT_LE(LargestAllocation, junk.size() + 64);
}

}  // namespace
