/*
 * Tests the route picture pixel by pixel: plotting, circles, node marks, clipped lines, the drawn
 * route and the BMP encoding. The fixture hands CreatePicture a buffer with guard bytes on both
 * sides, and each test then draws through the picture functions and reads the result back through
 * Rows. Drawn turns the picture into a map of its non-white pixels, so comparing it with an
 * expected map catches missing and stray pixels alike. The expectations come from independent
 * models here, ExpectedMarks for marks and ReferenceLine for lines. Nodes, NodeCount, Route, Rows
 * and the pen are globals, which the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "picture/Picture.h"
#include "solver/Unit1.h"

namespace {

using Color = uint32_t;  // 0xRRGGBB
constexpr Color White = 0xFFFFFF, Black = 0x000000, Red = 0xFF0000, Blue = 0x0000FF;
using Point = std::pair<int32_t, int32_t>;  // (column, row)

// The pixel memory sits between guard bytes so that any write past the
// picture shows up.
constexpr size_t GuardBytes = 4096;
constexpr size_t ImageBytes = static_cast<size_t>(PictureHeight) * PictureRowBytes;
// No colour component drawn in these tests has this value, so a stray colour byte in a guard
// always changes it.
constexpr uint8_t GuardByte = 0xA5;
std::vector<uint8_t> Guarded;

// Serves as the CreateBits hook. Guarded keeps ownership, and the picture receives a pointer just
// past the first guard.
uint8_t* GuardedBits() {
  Guarded.assign(GuardBytes + ImageBytes + GuardBytes, GuardByte);
  // Like a fresh DIB section: zeroed, so CreatePicture must paint it white.
  std::memset(Guarded.data() + GuardBytes, 0, ImageBytes);
  return Guarded.data() + GuardBytes;
}

// As before CreatePicture: no rows, the pen at (0, 0).
void ForgetPicture() {
  Rows.clear();
  PenX = 0;
  PenY = 0;
}

// Needs GuardedBits to have run, since an empty Guarded has no bytes to look at. SetUp sees to
// that by creating the picture through the hook.
bool GuardsIntact() {
  auto clean = [](const uint8_t* p) {
    return std::all_of(p, p + GuardBytes, [](uint8_t b) { return b == GuardByte; });
  };
  return clean(Guarded.data()) && clean(Guarded.data() + GuardBytes + ImageBytes);
}

// Pixels are stored blue, green, red, so the bytes are put back in reverse order to give 0xRRGGBB.
// There is no range check: col and row must lie inside the picture.
Color PixelAt(int32_t col, int32_t row) {
  const uint8_t* p = Rows[row] + 3 * col;
  return (Color(p[2]) << 16) | (Color(p[1]) << 8) | p[0];
}

// Every pixel that is not white.
std::map<Point, Color> Drawn() {
  std::map<Point, Color> out;
  for (int32_t r = 0; r < PictureHeight; ++r)
    for (int32_t c = 0; c < PictureWidth; ++c)
      if (PixelAt(c, r) != White) out[{c, r}] = PixelAt(c, r);
  return out;
}

// Sets just the pixel coordinates PX and PY; X and Y stay 0. NodeCount is kept equal to the size
// of Nodes.
void SetNodes(const std::vector<Point>& pixels) {
  Nodes.clear();
  for (const Point& p : pixels) Nodes.push_back(TNode{0, 0, p.first, p.second});
  NodeCount = static_cast<int32_t>(Nodes.size());
}

// The 16 offsets of a circle of radius 3. DrawCircle is checked against the same set below.
const std::set<Point> Ring = {{0, 3}, {0, -3}, {3, 0},  {-3, 0},  {1, 3}, {-1, 3}, {1, -3}, {-1, -3},
                              {3, 1}, {3, -1}, {-3, 1}, {-3, -1}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};

// A 5 by 5 square without its four corners, 21 pixels. The corners belong to Ring, so disc and
// ring share no pixel and the order of the tests in MarkAt does not matter.
bool InDisc(int dx, int dy) {
  return std::abs(dx) <= 2 && std::abs(dy) <= 2 && !(std::abs(dx) == 2 && std::abs(dy) == 2);
}

// What a lone node's mark puts at offset (dx, dy); Disc is White for a middle node.
Color MarkAt(int dx, int dy, Color disc) {
  if (disc != White && InDisc(dx, dy)) return disc;
  return Ring.count({dx, dy}) ? Black : White;
}

// Expected non-white pixels of lone marks (no two within reach of each other), clipped.
std::map<Point, Color> ExpectedMarks(const std::vector<std::pair<Point, Color>>& marks) {
  std::map<Point, Color> out;
  for (const auto& [Centre, Disc] : marks)
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        // Computed in 64 bits because centres go up to the ends of the int32_t range, where adding
        // an offset such as INT32_MAX + 3 would overflow.
        const int64_t c = int64_t(Centre.first) + dx, r = int64_t(Centre.second) + dy;
        const Color k = MarkAt(dx, dy, Disc);
        if (k != White && c >= 0 && c < PictureWidth && r >= 0 && r < PictureHeight)
          out[{int32_t(c), int32_t(r)}] = k;
      }
  return out;
}

// The plain incremental Bresenham over every step, unclipped: the reference
// for which pixels of a line fall inside the picture.
std::set<Point> ReferenceLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // Leaves out the end point, and gives an empty set for a line of zero length. Its cost grows
  // with the full length of the line, inside the picture or not, so it does not suit lines
  // billions of pixels long.
  std::set<Point> out;
  const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int64_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const bool xMajor = dx >= dy;
  const int64_t dMaj = xMajor ? dx : dy, dMin = xMajor ? dy : dx;
  // Starting e at half of 2 * dMaj rounds to the nearest pixel, with halves going to the minor
  // step. From (0, 0) to (4, 2) e starts at 4, reaches 8 and steps at once, which gives (0, 0),
  // (1, 1), (2, 1), (3, 2).
  int64_t x = x0, y = y0, e = dMaj;
  for (int64_t i = 0; i < dMaj; ++i) {
    if (x >= 0 && x < PictureWidth && y >= 0 && y < PictureHeight) out.insert({int32_t(x), int32_t(y)});
    e += 2 * dMin;
    const bool minorStep = e >= 2 * dMaj;
    if (minorStep) e -= 2 * dMaj;
    if (xMajor) {
      x += sx;
      if (minorStep) y += sy;
    } else {
      y += sy;
      if (minorStep) x += sx;
    }
  }
  return out;
}

std::set<Point> BlackPixels() {
  std::set<Point> out;
  for (const auto& [p, k] : Drawn())
    if (k == Black) out.insert(p);
  return out;
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetPicture();
    // Must be in place before CreatePicture below, which asks the hook for its pixel memory.
    PictureHooks = {GuardedBits};
    Nodes.clear();
    NodeCount = 0;
    Route.clear();
    CreatePicture();
  }
  void TearDown() override {
    // Checked here so that each test also proves its writes stayed inside the picture, without a
    // line of its own.
    EXPECT_TRUE(GuardsIntact()) << "a write landed outside the picture";
    ForgetPicture();
    PictureHooks = {nullptr};
    Nodes.clear();
    NodeCount = 0;
    Route.clear();
  }
};

TEST_F(PictureTest, NewPictureIsWhiteWithTopDownRows) {
  ASSERT_EQ(Rows.size(), size_t(PictureHeight));
  EXPECT_EQ(Rows[0], Guarded.data() + GuardBytes);
  for (int32_t r = 1; r < PictureHeight; ++r) EXPECT_EQ(Rows[r] - Rows[r - 1], PictureRowBytes);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(PictureTest, OwnsPlainMemoryWithoutTheHook) {
  // The two ways to get no memory from outside: no hook at all, and a hook that returns null. The
  // + turns the lambda into a function pointer, so that both list entries have one type.
  for (auto hook : {static_cast<uint8_t* (*)()>(nullptr), +[]() -> uint8_t* { return nullptr; }}) {
    ForgetPicture();
    PictureHooks.CreateBits = hook;
    CreatePicture();
    ASSERT_EQ(Rows.size(), size_t(PictureHeight));
    EXPECT_TRUE(Drawn().empty());
    PlotPixel(399, 399, 1, 2, 3);
    EXPECT_EQ(PixelAt(399, 399), 0x010203u);
  }
}

// The arguments are row, column, red, green, blue. Column 7 starts at byte 7 * 3 = 21, where blue
// comes first.
TEST_F(PictureTest, PlotPixelWritesBlueGreenRedAtColumnTimesThree) {
  PlotPixel(5, 7, 0x11, 0x22, 0x33);
  EXPECT_EQ(Rows[5][21], 0x33);
  EXPECT_EQ(Rows[5][22], 0x22);
  EXPECT_EQ(Rows[5][23], 0x11);
  EXPECT_EQ(Drawn().size(), 1u);
  ClearPicture();
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(PictureTest, PlotPixelSkipsEverythingOutside) {
  // Column 400 of row 0 would be the first pixel of row 1, inside the memory, so the guards could
  // not notice it; the Drawn check does.
  const Point outside[] = {{-1, 0},        {400, 0},      {0, -1}, {0, 400}, {INT32_MIN, INT32_MIN},
                           {INT32_MAX, 5}, {5, INT32_MAX}};
  // Points are (column, row) while PlotPixel takes the row first.
  for (const auto& [Col, Row] : outside) PlotPixel(Row, Col, 0, 0, 0);
  EXPECT_TRUE(Drawn().empty());
}

// The eight mirror images of each first-octant step.
std::set<Point> Mirrored(const std::vector<Point>& steps) {
  // A set, because steps on an axis or a diagonal have coinciding images: {0, 10} and {7, 7} give
  // four pixels each, {1, 10} gives eight.
  std::set<Point> out;
  for (const auto& [x, y] : steps)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        out.insert({sx * x, sy * y});
        out.insert({sx * y, sy * x});
      }
  return out;
}

TEST_F(PictureTest, DrawCircleWritesTheMidpointPixels) {
  struct Case {
    int32_t Radius;
    std::set<Point> Offsets;
  };
  // For radius 10, d runs -17, -9, 3, -19, 1, -9, 19, 21 for x = 0 to 7. y drops by one after each
  // value that is not negative, so after x = 2, 4 and 6, which takes it from 10 to 7.
  const Case cases[] = {
      {-1, {}},
      {-5, {}},
      {0, {{0, 0}}},
      {1, {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}},
      {2,
       {{0, 2},
        {0, -2},
        {2, 0},
        {-2, 0},
        {1, 2},
        {-1, 2},
        {1, -2},
        {-1, -2},
        {2, 1},
        {2, -1},
        {-2, 1},
        {-2, -1}}},
      {3, Ring},
      // Worked by hand from d := 3 - 2r; d < 0 adds 4x + 8, else 4(x - y) + 10.
      {10, Mirrored({{0, 10}, {1, 10}, {2, 10}, {3, 9}, {4, 9}, {5, 8}, {6, 8}, {7, 7}})},
  };
  for (const Case& c : cases) {
    ClearPicture();
    DrawCircle(100, 50, c.Radius, 0x10, 0x20, 0x30);
    std::map<Point, Color> want;
    for (const auto& [dx, dy] : c.Offsets) want[{100 + dx, 50 + dy}] = 0x102030;
    EXPECT_EQ(Drawn(), want) << "radius " << c.Radius;
  }
}

TEST_F(PictureTest, PlotOctantsWritesTheEightMirrorImages) {
  // The two offsets differ and neither is 0, so the eight images are eight separate pixels.
  PlotOctants(100, 50, 1, 2, 0, 0, 0);
  const std::set<Point> want = {{101, 52}, {101, 48}, {99, 48}, {99, 52},
                                {102, 51}, {102, 49}, {98, 49}, {98, 51}};
  EXPECT_EQ(BlackPixels(), want);
}

TEST_F(PictureTest, LoneMarksAreBlackRingsWithRedStartAndBlueEndDiscs) {
  struct Case {
    const char* Name;
    std::vector<Point> Nodes;
    std::vector<std::pair<Point, Color>> Marks;
  };
  // A single node is start and end at once and must come out blue.
  const Case cases[] = {
      {"middle node ring",
       {{300, 300}, {100, 50}, {300, 100}},
       {{{300, 300}, Red}, {{100, 50}, White}, {{300, 100}, Blue}}},
      {"start and end", {{200, 200}, {50, 50}}, {{{200, 200}, Red}, {{50, 50}, Blue}}},
      {"single node ends blue", {{200, 200}}, {{{200, 200}, Blue}}},
      {"generated extremes", {{6, 6}, {394, 394}}, {{{6, 6}, Red}, {{394, 394}, Blue}}},
  };
  for (const Case& c : cases) {
    // There is no ClearPicture between the cases: RedrawNodes itself has to remove the marks of
    // the case before.
    SetNodes(c.Nodes);
    RedrawNodes();
    EXPECT_EQ(Drawn(), ExpectedMarks(c.Marks)) << c.Name;
  }
}

TEST_F(PictureTest, StartMarkIsFiveByFiveRedWithBlackCorners) {
  SetNodes({{200, 200}, {50, 50}});
  RedrawNodes();
  for (int32_t r = 198; r <= 202; ++r)
    for (int32_t c = 198; c <= 202; ++c) {
      const bool corner = (c == 198 || c == 202) && (r == 198 || r == 202);
      EXPECT_EQ(PixelAt(c, r), corner ? Black : Red) << c << "," << r;
    }
}

TEST_F(PictureTest, OverlappingMarksKeepTheLaterWrite) {
  // Start at (100,100), a middle node whose ring reaches into the start
  // disc, the end at (103,100) whose disc overlaps the start disc.
  SetNodes({{100, 100}, {96, 100}, {103, 100}});
  RedrawNodes();
  // Neither disc lies wholly over the other: both cover (101, 100), which ends blue, and (101,
  // 101), which ends red. A redraw that finished one disc before starting the other would fail
  // here.
  const std::pair<Point, Color> cases[] = {
      {{100, 100}, Red},                       // end ring under the start disc
      {{99, 100}, Red},                        // middle ring under the start disc
      {{99, 99}, Red},                         // middle ring under a start diagonal
      {{101, 100}, Blue},                      // end disc over the start disc
      {{102, 100}, Blue}, {{101, 101}, Red},   // start diagonal over the end disc
      {{101, 99}, Red},   {{102, 101}, Blue},  // end diagonal over the start disc
      {{103, 100}, Blue},                      // start ring under the end disc
      {{98, 102}, Black},                      // start ring corner
      {{96, 100}, White},                      // a middle node's own pixel
      {{93, 100}, Black},                      // middle ring
  };
  for (const auto& [p, k] : cases) EXPECT_EQ(PixelAt(p.first, p.second), k) << p.first << "," << p.second;
}

TEST_F(PictureTest, MarksAtAndBeyondTheEdgesAreClipped) {
  // Some marks are cut and others vanish. At (-2, 200) just the offsets 2 and 3 to the right land,
  // in columns 0 and 1; at (-3, -3) nothing does, since the ring has no pixel at (3, 3).
  const Point places[] = {{0, 0},
                          {399, 399},
                          {0, 399},
                          {-2, 200},
                          {401, 200},
                          {200, -2},
                          {200, 401},
                          {-3, -3},
                          {402, 402},
                          {100000, 5},
                          {5, -100000},
                          {INT32_MIN, INT32_MIN},
                          {INT32_MAX, INT32_MAX},
                          {INT32_MIN, 398},
                          {1, INT32_MAX}};
  for (const Point& p : places) {
    SetNodes({p, {200, 200}});
    RedrawNodes();
    EXPECT_EQ(Drawn(), ExpectedMarks({{p, Red}, {{200, 200}, Blue}})) << p.first << "," << p.second;
    // The same place again as a lone node, so that the blue end mark is clipped there as well as
    // the red start mark.
    SetNodes({p});
    RedrawNodes();
    EXPECT_EQ(Drawn(), ExpectedMarks({{p, Blue}})) << p.first << "," << p.second;
  }
}

TEST_F(PictureTest, RedrawWithoutNodesOnlyClears) {
  PlotPixel(10, 10, 0, 0, 0);
  RedrawNodes();
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(PictureTest, RedrawDrawsEveryMark) {
  SetNodes({{50, 50}, {200, 200}, {350, 350}});
  RedrawNodes();
  EXPECT_EQ(Drawn(), ExpectedMarks({{{50, 50}, Red}, {{200, 200}, White}, {{350, 350}, Blue}}));
}

TEST_F(PictureTest, RedrawRemovesOldRouteLines) {
  SetNodes({{50, 50}, {350, 350}});
  RedrawNodes();
  const auto marks = Drawn();
  PictureMoveTo(0, 200);
  PictureLineTo(399, 210);
  // Makes sure that the line really changed the picture; otherwise the last check would pass even
  // if RedrawNodes removed nothing.
  EXPECT_NE(Drawn(), marks);
  RedrawNodes();
  EXPECT_EQ(Drawn(), marks);
}

struct LineCase {
  const char* Name;
  int32_t X0, Y0, X1, Y1;
};

TEST_F(PictureTest, LinesMatchFullBresenhamInsideThePicture) {
  const LineCase cases[] = {
      {"horizontal", 10, 10, 20, 10},
      {"horizontal back", 20, 10, 10, 10},
      {"vertical", 30, 5, 30, 25},
      {"vertical up", 30, 25, 30, 5},
      {"diagonal", 0, 0, 399, 399},
      {"anti-diagonal", 399, 0, 0, 399},
      {"shallow", 10, 10, 200, 57},
      {"steep", 10, 10, 57, 200},
      {"steep back", 57, 200, 10, 10},
      {"halfway ties", 0, 0, 4, 2},
      {"one step", 5, 5, 6, 5},
      {"zero length", 7, 7, 7, 7},
      {"into the left edge", -50, 100, 50, 130},
      {"out of the right edge", 350, 10, 450, 390},
      {"across the corner", -10, 20, 30, -20},
      {"wholly outside", -100, -100, -10, -5},
      {"ends outside", 100, 100, 400, 100},
      {"through all", -1000, -500, 1500, 900},
      {"steep through all", -300, -4000, 700, 4400},
      {"shallow long", -4000, -2000, 4400, 2200},
  };
  for (const LineCase& c : cases) {
    ClearPicture();
    PictureMoveTo(c.X0, c.Y0);
    PictureLineTo(c.X1, c.Y1);
    EXPECT_EQ(BlackPixels(), ReferenceLine(c.X0, c.Y0, c.X1, c.Y1)) << c.Name;
    // BlackPixels ignores other colours, so equal counts show that the line drew nothing but
    // black.
    EXPECT_EQ(Drawn().size(), BlackPixels().size()) << c.Name;
    // The pen must move to the end point as given, even when that point lies outside the picture
    // and the line was clipped.
    EXPECT_EQ(PenX, c.X1) << c.Name;
    EXPECT_EQ(PenY, c.Y1) << c.Name;
  }
}

TEST_F(PictureTest, LinesStartAtTheirFirstPointAndLeaveOutTheEnd) {
  const LineCase cases[] = {{"right", 10, 10, 20, 10},    {"left", 20, 10, 10, 10},
                            {"down", 30, 5, 30, 25},      {"up", 30, 25, 30, 5},
                            {"diagonal", 40, 40, 50, 50}, {"steep", 60, 10, 63, 40},
                            {"shallow", 60, 10, 90, 13}};
  for (const LineCase& c : cases) {
    ClearPicture();
    PictureMoveTo(c.X0, c.Y0);
    PictureLineTo(c.X1, c.Y1);
    EXPECT_EQ(PixelAt(c.X0, c.Y0), Black) << c.Name;
    EXPECT_EQ(PixelAt(c.X1, c.Y1), White) << c.Name;
    // One pixel for each step along the longer axis: (60, 10) to (63, 40) takes max(3, 30) = 30
    // steps, so 30 pixels with the first point counted and the end left out.
    const int32_t steps = std::max(std::abs(c.X1 - c.X0), std::abs(c.Y1 - c.Y0));
    EXPECT_EQ(BlackPixels().size(), size_t(steps)) << c.Name;
  }
  // The horizontal one in full: columns 10..19 of row 10.
  ClearPicture();
  PictureMoveTo(10, 10);
  PictureLineTo(20, 10);
  std::set<Point> want;
  for (int32_t c = 10; c < 20; ++c) want.insert({c, 10});
  EXPECT_EQ(BlackPixels(), want);
}

TEST_F(PictureTest, RandomLinesMatchFullBresenham) {
  std::mt19937 gen(12345);
  // The range reaches well past the picture's 0 to 399 on both sides, so the lines include ones
  // that start, end or pass wholly outside. The numbers a distribution draws may differ between
  // standard libraries, which is why a failure prints the coordinates.
  std::uniform_int_distribution<int32_t> coord(-700, 1100);
  for (int n = 0; n < 1500; ++n) {
    const int32_t x0 = coord(gen), y0 = coord(gen), x1 = coord(gen), y1 = coord(gen);
    ClearPicture();
    PictureMoveTo(x0, y0);
    PictureLineTo(x1, y1);
    // Stops at the first mismatch, since a single fault could otherwise report hundreds of lines.
    ASSERT_EQ(BlackPixels(), ReferenceLine(x0, y0, x1, y1)) << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

// Lines from and to the ends of the 32-bit range: the clipping arithmetic
// must neither overflow nor walk the billions of steps outside the picture.
TEST_F(PictureTest, HugeCoordinateLinesAreClipped) {
  struct Case {
    const char* Name;
    int32_t X0, Y0, X1, Y1;
    std::set<Point> Want;
  };
  // Written out directly because ReferenceLine would have to walk each of these lines step by
  // step, over four billion steps for the extreme diagonal.
  std::set<Point> diagonal, row100, col250, none;
  for (int32_t i = 0; i < 400; ++i) {
    diagonal.insert({i, i});
    row100.insert({i, 100});
    col250.insert({250, i});
  }
  const Case cases[] = {
      {"extreme diagonal", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, diagonal},
      {"extreme diagonal back", INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, diagonal},
      {"horizontal", -2000000000, 100, 2000000000, 100, row100},
      {"vertical up", 250, 2000000000, 250, -2000000000, col250},
      {"far away", -2000000000, -2000000000, 2000000000, -1999999000, none},
  };
  for (const Case& c : cases) {
    ClearPicture();
    PictureMoveTo(c.X0, c.Y0);
    PictureLineTo(c.X1, c.Y1);
    EXPECT_EQ(BlackPixels(), c.Want) << c.Name;
  }
  // A shallow huge line: exactly one pixel per column crosses the picture.
  ClearPicture();
  PictureMoveTo(-2000000000, -1000000000);
  PictureLineTo(2000000000, 1000000000);
  const auto pixels = BlackPixels();
  EXPECT_EQ(pixels.size(), 400u);
  // The slope is one half, so an odd column lies midway between two rows: column 5 is at 2.5, and
  // both 2 and 3 are accepted.
  for (const auto& [c, r] : pixels) EXPECT_TRUE(r == c / 2 || r == (c + 1) / 2) << c << "," << r;
}

TEST_F(PictureTest, RouteOfFiveNodesDrawsFourSegmentsOverTheMarks) {
  SetNodes({{50, 50}, {300, 60}, {200, 300}, {80, 350}, {350, 350}});
  // Set by hand, with no solve involved. It differs from the node order, so a DrawRoute that
  // followed Nodes instead would fail.
  Route = {0, 2, 1, 3, 4};
  RedrawNodes();
  // The marks alone, taken before DrawRoute. The loop then paints the segments over them in black,
  // as the lines go on top of marks already drawn.
  std::map<Point, Color> want = Drawn();
  for (size_t i = 0; i + 1 < Route.size(); ++i) {
    const TNode& a = Nodes[Route[i]];
    const TNode& b = Nodes[Route[i + 1]];
    for (const Point& p : ReferenceLine(a.PX, a.PY, b.PX, b.PY)) want[p] = Black;
  }
  DrawRoute();
  EXPECT_EQ(Drawn(), want);
  EXPECT_EQ(PixelAt(50, 50), Black);   // the first line starts on the start node
  EXPECT_EQ(PixelAt(350, 350), Blue);  // the last line stops short of the end node
  EXPECT_EQ(PenX, 350);
  EXPECT_EQ(PenY, 350);
}

TEST_F(PictureTest, RouteWithoutTwoPositionsDrawsNothing) {
  struct Case {
    const char* Name;
    std::vector<Point> Nodes;
    inar Route;
  };
  // In the last case there are three nodes but Route is empty, so DrawRoute has to go by the
  // length of Route and not by NodeCount.
  const Case cases[] = {
      {"no nodes", {}, {}},
      {"one node", {{100, 100}}, {0}},
      {"nodes but no solve yet", {{100, 100}, {200, 200}, {300, 100}}, {}},
  };
  for (const Case& c : cases) {
    SetNodes(c.Nodes);
    Route = c.Route;
    RedrawNodes();
    const auto marks = Drawn();
    DrawRoute();
    EXPECT_EQ(Drawn(), marks) << c.Name;
  }
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The highest byte is widened first because a byte of 0x80 or more shifted by 24 does not fit in
  // an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

TEST_F(PictureTest, BmpHasStandardHeadersAndBottomUpRows) {
  PlotPixel(0, 0, 0x11, 0x22, 0x33);      // top left
  PlotPixel(399, 399, 0x44, 0x55, 0x66);  // bottom right
  PlotPixel(10, 20, 0x77, 0x88, 0x99);
  const std::vector<uint8_t> bmp = EncodePictureBmp();
  // The pixels follow 14 + 40 = 54 header bytes. A row of 400 * 3 = 1200 bytes is already a
  // multiple of four, so BMP rows need no padding and the file has 480054 bytes.
  ASSERT_EQ(bmp.size(), 54u + ImageBytes);
  struct Field {
    const char* Name;
    size_t At;
    int Bytes;
    uint32_t Value;
  };
  const Field fields[] = {
      {"bfType", 0, 2, 0x4D42},      {"bfSize", 2, 4, 480054},       {"bfReserved", 6, 4, 0},
      {"bfOffBits", 10, 4, 54},      {"biSize", 14, 4, 40},          {"biWidth", 18, 4, 400},
      {"biHeight", 22, 4, 400},      {"biPlanes", 26, 2, 1},         {"biBitCount", 28, 2, 24},
      {"biCompression", 30, 4, 0},   {"biSizeImage", 34, 4, 480000}, {"biXPelsPerMeter", 38, 4, 0},
      {"biYPelsPerMeter", 42, 4, 0}, {"biClrUsed", 46, 4, 0},        {"biClrImportant", 50, 4, 0},
  };
  for (const Field& f : fields)
    EXPECT_EQ(f.Bytes == 2 ? Le16(bmp, f.At) : Le32(bmp, f.At), f.Value) << f.Name;
  // The BMP's first stored row is the picture's bottom row.
  auto bmpPixel = [&](int32_t col, int32_t row) {
    // Turns the row order round: row 399 starts at byte 54, row 0 at 54 + 399 * 1200 = 478854.
    const size_t at = 54 + size_t(PictureHeight - 1 - row) * PictureRowBytes + 3 * col;
    return (Color(bmp[at + 2]) << 16) | (Color(bmp[at + 1]) << 8) | bmp[at];
  };
  EXPECT_EQ(bmpPixel(0, 0), 0x112233u);
  EXPECT_EQ(bmpPixel(399, 399), 0x445566u);
  EXPECT_EQ(bmpPixel(20, 10), 0x778899u);
  // The right-hand neighbour of a plotted pixel, which must have stayed white.
  EXPECT_EQ(bmpPixel(21, 10), White);
  EXPECT_EQ(bmp[54 + 399 * 3 + 2], 0x44);  // bottom right sits in the first stored row
}

TEST_F(PictureTest, BmpIsEmptyBeforeThePictureExists) {
  // SetUp has already made a picture, so it is dropped again; empty Rows is the state before
  // CreatePicture.
  ForgetPicture();
  EXPECT_TRUE(EncodePictureBmp().empty());
  PlotPixel(0, 0, 0, 0, 0);  // no rows yet: must not write anywhere
}

}  // namespace
