// The node set's rounding and pixels, the node file, file errors and safe
// saving, and random generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Errors.h"
#include "FileIO.h"
#include "Generate.h"
#include "NodeFile.h"
#include "NodeSet.h"
#include "NumberText.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace {

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

template <typename F>
void ExpectError(F&& f, ErrorKind kind, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected \"" << message << "\"";
  } catch (const NorrevikError& e) {
    EXPECT_EQ(e.Kind, kind) << e.what();
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// A fresh folder per test, removed afterwards.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DecimalSeparator = '.';
    Nodes.clear();
    NodeCount = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = fs::temp_directory_path() / (std::string("norrevik_nodes_") + info->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    Nodes.clear();
    NodeCount = 0;
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  std::string PathOf(const std::string& name) const { return (Dir / name).string(); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Names in the folder other than the ones given: leftovers of a failed save.
  std::vector<std::string> Others(std::initializer_list<std::string> known) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
    }
    return names;
  }
  fs::path Dir;
};

TEST(RoundHalfUpTest, Table) {
  struct Case {
    Extended value;
    int32_t result;
  };
  const Case cases[] = {
      {2.5L, 3},   {2.25L, 2},  {2.75L, 3},   {0.5L, 1},     {0.4375L, 0},
      {0.0L, 0},   {394.0L, 394}, {-2.75L, -2}, {-0.5L, 0},  {5.9999999999L, 6},
      {2147483646.5L, 2147483647}, {-2147483648.0L, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.value), c.result) << static_cast<double>(c.value);
}

TEST(RoundHalfUpTest, OutOfRangeIsAnInvalidOperation) {
  const Extended values[] = {1e19L, -1e19L, 9223372036854775808.0L, 3e9L, 2147483647.5L,
                             std::numeric_limits<Extended>::quiet_NaN(), ExtInfinity};
  for (Extended v : values)
    ExpectError([v] { RoundHalfUp(v); }, ErrorKind::Float, "Invalid floating point operation");
}

TEST(PixelTest, MapsCoordinatesToPixels) {
  struct Case {
    Extended x, y;
    int32_t px, py;
  };
  // The margin coordinates give 6 and 394 whichever way the decimal falls
  // in binary: a product just below 6 has the fraction digit 9.
  const Case cases[] = {
      {0.5L, 0.25L, 200, 100},
      {0.015L, 0.985L, 6, 394},
      {static_cast<Extended>(0.015), static_cast<Extended>(0.985), 6, 394},
      {std::nextafter(0.015L, 0.0L), std::nextafter(0.985L, 0.0L), 6, 394},
      {std::nextafter(0.015L, 1.0L), std::nextafter(0.985L, 1.0L), 6, 394},
      {0.0L, 1.0L, 0, 400},
      {-0.5L, 0.25L, -200, 100},
  };
  for (const Case& c : cases) {
    TNode node{c.x, c.y, 0, 0};
    SetNodePixels(node);
    EXPECT_EQ(node.PX, c.px) << static_cast<double>(c.x);
    EXPECT_EQ(node.PY, c.py) << static_cast<double>(c.y);
  }
}

TEST_F(FileTest, LineRules) {
  struct Node {
    Extended x, y;
  };
  struct Case {
    std::string bytes;
    std::vector<Node> nodes;
    const char* error;  // the message, when the text is refused
  };
  const std::string bad = " is not a valid floating point value";
  const Case cases[] = {
      {"0.5 0.25", {{0.5L, 0.25L}}, nullptr},
      {"0.5  0.25", {{0.5L, 0.25L}}, nullptr},
      {"0.5 0.25 ", {{0.5L, 0.25L}}, nullptr},
      {"1e-1 2.5E-1\r\n", {{0.1L, 0.25L}}, nullptr},
      {"0.1 0.2\r\n\r\n0.3 0.4\r\n", {{0.1L, 0.2L}, {0.3L, 0.4L}}, nullptr},
      {"0.1 0.2\n\n0.3 0.4\n", {{0.1L, 0.2L}, {0.3L, 0.4L}}, nullptr},
      {"0.1 0.2\n0.3 0.4", {{0.1L, 0.2L}, {0.3L, 0.4L}}, nullptr},
      {"0.1\r 0.2\r\r\n", {{0.1L, 0.2L}}, nullptr},  // stray CRs are dropped
      {"", {}, nullptr},
      {"\r\n\n\n", {}, nullptr},
      {"0.1 0.2\n\x1A" "0.3 0.4\n", {{0.1L, 0.2L}}, nullptr},
      {"\x1A", {}, nullptr},
      {"0.1 0.2\n\x1A", {{0.1L, 0.2L}}, nullptr},
      {" 0.5 0.25", {}, "' '"},
      {"0.5", {}, "''"},
      {"0.5\t0.25", {}, "''"},
      {"0.1 0.2 0.3", {}, "'0.2 0.3'"},
      {"abc 0.5", {}, "'abc '"},
      {"0.5 abc", {}, "'abc'"},
      {"   \n", {}, "' '"},  // blanks only: not an empty line
      {"0.1 0.2\n0.5 0.25\x1A\n", {}, "'0.25\x1A'"},
      {"0,5 0.25", {}, "'0,5 '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    if (c.error != nullptr) {
      ExpectError([&] { ParseNodeText(c.bytes); }, ErrorKind::Convert, c.error + bad);
      continue;
    }
    const std::vector<TNode> nodes = ParseNodeText(c.bytes);
    ASSERT_EQ(nodes.size(), c.nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_TRUE(SameBits(nodes[i].X, c.nodes[i].x));
      EXPECT_TRUE(SameBits(nodes[i].Y, c.nodes[i].y));
      EXPECT_EQ(nodes[i].PX, RoundHalfUp(400 * c.nodes[i].x));
      EXPECT_EQ(nodes[i].PY, RoundHalfUp(400 * c.nodes[i].y));
    }
  }
  const std::vector<TNode> one = ParseNodeText("0.5 0.25\r\n");
  EXPECT_EQ(one[0].PX, 200);
  EXPECT_EQ(one[0].PY, 100);
}

TEST_F(FileTest, HugeCoordinateFailsInRounding) {
  ExpectError([] { ParseNodeText("0.5 0.5\n1e19 0.5\n"); }, ErrorKind::Float,
              "Invalid floating point operation");
}

TEST_F(FileTest, ReadingIsAllOrNothing) {
  Put(PathOf("bad.txt"), "0.1 0.2\r\n0.3 0.4\r\n0.5 x\r\n");
  Nodes = {TNode{0.7L, 0.8L, 280, 320}};
  NodeCount = 1;
  ExpectError([&] { Nodes = ReadNodeFile(PathOf("bad.txt")); NodeCount = 3; }, ErrorKind::Convert,
              "'x' is not a valid floating point value");
  ASSERT_EQ(Nodes.size(), 1u);
  EXPECT_EQ(NodeCount, 1);
  EXPECT_TRUE(SameBits(Nodes[0].X, 0.7L));
}

TEST_F(FileTest, WritesCrLfLines) {
  const std::vector<TNode> nodes = {{0.042882L, 0.5L, 17, 200}, {0.985L, 0.015L, 394, 6}, {0.3L, 0.3L, 0, 0}};
  EXPECT_EQ(NodeFileText(nodes, 2), "0.042882 0.5\r\n0.985 0.015\r\n");
  EXPECT_EQ(NodeFileText(nodes, 0), "");
  WriteNodeFile(PathOf("empty.txt"), nodes, 0);
  EXPECT_TRUE(fs::exists(PathOf("empty.txt")));
  EXPECT_EQ(fs::file_size(PathOf("empty.txt")), 0u);
}

TEST_F(FileTest, GeneratedSetSurvivesSaveAndLoad) {
  const std::vector<TNode> nodes = GenerateNodeSet(10000, 12345);
  const std::string path = PathOf("round.txt");
  WriteNodeFile(path, nodes, static_cast<int32_t>(nodes.size()));
  const std::string text = Slurp(path);
  EXPECT_EQ(text.substr(0, text.find('\r')), NumberToText(nodes[0].X) + " " + NumberToText(nodes[0].Y));
  const std::vector<TNode> back = ReadNodeFile(path);
  ASSERT_EQ(back.size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    ASSERT_TRUE(SameBits(back[i].X, nodes[i].X)) << i;
    ASSERT_TRUE(SameBits(back[i].Y, nodes[i].Y)) << i;
    ASSERT_EQ(back[i].PX, nodes[i].PX) << i;
    ASSERT_EQ(back[i].PY, nodes[i].PY) << i;
  }
}

TEST(ForceTxtExtensionTest, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"points", "points.txt"},
      {"points.dat", "points.txt"},
      {"points.txt", "points.txt"},
      {"points.old.csv", "points.old.txt"},
      {"C:\\my.data\\points", "C:\\my.data\\points.txt"},
      {"C:\\my.data\\points.dat", "C:\\my.data\\points.txt"},
      {"points.", "points.txt"},
      {"nodes.dat", "nodes.txt"},
      {"C:points", "C:points.txt"},
      {"a.b:c", "a.b:c.txt"},
      {"/tmp/my.data/points", "/tmp/my.data/points.txt"},
      {".profile", ".txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ForceTxtExtension(c.first), c.second) << c.first;
}

TEST_F(FileTest, FileErrorMessages) {
  const std::pair<int, const char*> codes[] = {{2, "File not found"},      {3, "Invalid filename"},
                                               {4, "Too many open files"}, {5, "File access denied"},
                                               {32, "I/O error 32"},        {112, "I/O error 112"}};
  for (const auto& c : codes) ExpectError([&] { RaiseFileError(c.first); }, ErrorKind::File, c.second);

  ExpectError([&] { ReadNodeFile(PathOf("missing.txt")); }, ErrorKind::File, "File not found");
  ExpectError([&] { ReadNodeFile(PathOf("no_folder/x.txt")); }, ErrorKind::File, "Invalid filename");
  ExpectError([&] { ReadNodeFile(Dir.string()); }, ErrorKind::File, "File access denied");
  ExpectError([&] { ReadNodeFile(""); }, ErrorKind::File, "Invalid filename");
  const std::vector<TNode> one = {{0.5L, 0.5L, 200, 200}};
  ExpectError([&] { WriteNodeFile(PathOf("no_folder/x.txt"), one, 1); }, ErrorKind::File,
              "Invalid filename");
}

TEST_F(FileTest, SaveReplacesAnExistingFile) {
  const std::string path = PathOf("nodes.txt");
  Put(path, std::string(5000, 'x'));
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  WriteNodeFile(path, nodes, 1);
  EXPECT_EQ(Slurp(path), "0.5 0.25\r\n");
  EXPECT_TRUE(Others({"nodes.txt"}).empty());
}

TEST_F(FileTest, SaveOverAFolderFailsAndLeavesNothing) {
  fs::create_directory(PathOf("folder.txt"));
  Put(PathOf("folder.txt/inside"), "keep");
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  ExpectError([&] { WriteNodeFile(PathOf("folder.txt"), nodes, 1); }, ErrorKind::File,
              "File access denied");
  EXPECT_EQ(Slurp(PathOf("folder.txt/inside")), "keep");
  EXPECT_TRUE(Others({"folder.txt"}).empty());
}

#ifdef _WIN32
// Another program holding the file without sharing: a sharing violation,
// and the old content stays.
TEST_F(FileTest, FailedSaveKeepsTheOldFile) {
  const std::string path = PathOf("locked.txt");
  Put(path, "old content");
  FILE* holder = _fsopen(path.c_str(), "r+", 0x10 /* _SH_DENYRW */);
  ASSERT_NE(holder, nullptr);
  const std::vector<TNode> nodes = GenerateNodeSet(100, 1);
  ExpectError([&] { WriteNodeFile(path, nodes, 100); }, ErrorKind::File, "I/O error 32");
  std::fclose(holder);
  EXPECT_EQ(Slurp(path), "old content");
  EXPECT_TRUE(Others({"locked.txt"}).empty());
}
#else
// The write itself fails half-way (a file size limit stands in for a full
// disk): the old content stays and no temporary file is left.
TEST_F(FileTest, FailedSaveKeepsTheOldFile) {
  const std::string path = PathOf("big.txt");
  Put(path, "old content");
  const std::vector<TNode> nodes = GenerateNodeSet(100000, 1);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 65536;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ExpectError([&] { WriteNodeFile(path, nodes, 100000); }, ErrorKind::File, "I/O error 223");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(Slurp(path), "old content");
  EXPECT_TRUE(Others({"big.txt"}).empty());
}
#endif

TEST(GenerateTest, CoordinateFromDraw) {
  struct Case {
    Extended r;
    int32_t micro;  // the coordinate in millionths
    int32_t pixel;
  };
  const Case cases[] = {
      {0.0L, 15000, 6},
      {0.5L, 500000, 200},
      {1.0L - 0x1p-64L, 985000, 394},  // the largest draw below 1
      {0.25L, 257500, 103},
  };
  for (const Case& c : cases) {
    const Extended x = CoordinateFromDraw(c.r);
    EXPECT_TRUE(SameBits(x, static_cast<Extended>(c.micro) / 1000000)) << static_cast<double>(c.r);
    TNode node{x, x, 0, 0};
    SetNodePixels(node);
    EXPECT_EQ(node.PX, c.pixel);
  }
}

TEST(GenerateTest, HundredNodesLieOnTheGridInsideTheMargin) {
  const std::vector<TNode> nodes = GenerateNodeSet(100, 777);
  ASSERT_EQ(nodes.size(), 100u);
  for (const TNode& n : nodes) {
    for (Extended c : {n.X, n.Y}) {
      EXPECT_GE(c, 0.015L);
      EXPECT_LE(c, 0.985L);
      const Extended micro = c * 1000000;
      EXPECT_TRUE(SameBits(c, std::round(micro) / 1000000)) << static_cast<double>(c);
    }
    EXPECT_EQ(n.PX, RoundHalfUp(400 * n.X));
    EXPECT_EQ(n.PY, RoundHalfUp(400 * n.Y));
    EXPECT_GE(std::min(n.PX, n.PY), 6);
    EXPECT_LE(std::max(n.PX, n.PY), 394);
  }
}

TEST(GenerateTest, DrawsNodeByNodeXBeforeY) {
  const std::vector<TNode> nodes = GenerateNodeSet(50, 4242);
  NodeRandom random(4242);
  for (const TNode& n : nodes) {
    EXPECT_TRUE(SameBits(n.X, CoordinateFromDraw(random.Next())));
    EXPECT_TRUE(SameBits(n.Y, CoordinateFromDraw(random.Next())));
  }
  const std::vector<TNode> again = GenerateNodeSet(50, 4242);
  const std::vector<TNode> other = GenerateNodeSet(50, 4243);
  size_t sameX = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_TRUE(SameBits(again[i].X, nodes[i].X) && SameBits(again[i].Y, nodes[i].Y));
    sameX += SameBits(other[i].X, nodes[i].X);
  }
  EXPECT_LT(sameX, 3u);
  EXPECT_EQ(GenerateNodeSet(1, 9).size(), 1u);
  EXPECT_TRUE(GenerateNodeSet(0, 9).empty());
}

TEST(GenerateTest, DrawsHaveMoreThan32BitsAndStayBelowOne) {
  NodeRandom random(0);
  bool fine = false;
  Extended low = 1, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const Extended r = random.Next();
    ASSERT_GE(r, 0.0L);
    ASSERT_LT(r, 1.0L);
    low = std::min(low, r);
    high = std::max(high, r);
    fine = fine || r * 0x1p32L != std::floor(r * 0x1p32L);
  }
  EXPECT_TRUE(fine);
  EXPECT_LT(low, 0.0001L);
  EXPECT_GT(high, 0.9999L);
}

// The seed is the UTC time of day in milliseconds when it is taken: read
// between two clock readings, while the local zone is 5:30 h off UTC so that
// a seed taken from local time, in seconds or once per run shows up.
TEST(GenerateTest, SeedIsTheTimeOfDayInMilliseconds) {
  const char* oldZone = std::getenv("TZ");
  const std::string savedZone = oldZone ? oldZone : "";
  const auto SetZone = [](const std::string& zone) {
#ifdef _WIN32
    _putenv(("TZ=" + zone).c_str());
    _tzset();
#else
    if (zone.empty()) unsetenv("TZ"); else setenv("TZ", zone.c_str(), 1);
    tzset();
#endif
  };
  SetZone("IST-5:30");
  const auto NowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  constexpr int64_t Day = 86400000;
  for (int i = 0; i < 3; ++i) {
    const int64_t before = NowMs();
    const uint32_t seed = ClockSeed();
    const int64_t after = NowMs();
    EXPECT_LT(seed, static_cast<uint32_t>(Day));
    EXPECT_LE((static_cast<int64_t>(seed) - before % Day + Day) % Day, after - before)
        << "seed " << seed << ", clock " << before % Day;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  SetZone(savedZone);
}

TEST(GenerateTest, RefusedQuantities) {
  ExpectError([] { GenerateNodeSet(-1, 1); }, ErrorKind::Range, "Range check error");
  ExpectError([] { GenerateNodeSet(INT32_MIN, 1); }, ErrorKind::Range, "Range check error");
  // INT32_MAX nodes need about 100 GB.
  ExpectError([] { GenerateNodeSet(INT32_MAX, 1); }, ErrorKind::OutOfMemory, "Out of memory");
}

}  // namespace
