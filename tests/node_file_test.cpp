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

#include "nodes/Errors.h"
#include "nodes/FileIO.h"
#include "nodes/Generate.h"
#include "nodes/NodeFile.h"
#include "nodes/Pixels.h"
#include "nodes/NodeText.h"
#include "nodes/NumberText.h"

#ifdef _WIN32
#include <process.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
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
    Extended Value;
    int32_t Result;
  };
  const Case cases[] = {
      {2.5L, 3},
      {2.25L, 2},
      {2.75L, 3},
      {0.5L, 1},
      {0.4375L, 0},
      {0.0L, 0},
      {394.0L, 394},
      {-2.75L, -2},
      {-0.5L, 0},
      {5.9999999999L, 6},
      {2147483646.5L, 2147483647},
      {-2147483648.0L, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.Value), c.Result) << static_cast<double>(c.Value);
}

TEST(RoundHalfUpTest, OutOfRangeIsAnInvalidOperation) {
  const Extended values[] = {1e19L,      -1e19L,        9223372036854775808.0L,
                             3e9L,       2147483647.5L, std::numeric_limits<Extended>::quiet_NaN(),
                             ExtInfinity};
  for (Extended v : values)
    ExpectError([v] { RoundHalfUp(v); }, ErrorKind::Float, "Invalid floating point operation");
}

TEST(PixelTest, MapsCoordinatesToPixels) {
  struct Case {
    Extended X, Y;
    int32_t Px, Py;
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
    TNode node{c.X, c.Y, 0, 0};
    SetNodePixels(node);
    EXPECT_EQ(node.PX, c.Px) << static_cast<double>(c.X);
    EXPECT_EQ(node.PY, c.Py) << static_cast<double>(c.Y);
  }
}

TEST_F(FileTest, LineRules) {
  struct Node {
    Extended X, Y;
  };
  struct Case {
    std::string Bytes;
    std::vector<Node> Nodes;
    const char* Error;  // the message, when the text is refused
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
      {"0.1 0.2\n\x1A"
       "0.3 0.4\n",
       {{0.1L, 0.2L}},
       nullptr},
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
    SCOPED_TRACE(::testing::PrintToString(c.Bytes));
    if (c.Error != nullptr) {
      ExpectError([&] { ParseNodeText(c.Bytes); }, ErrorKind::Convert, c.Error + bad);
      continue;
    }
    const std::vector<TNode> nodes = ParseNodeText(c.Bytes);
    ASSERT_EQ(nodes.size(), c.Nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_TRUE(SameBits(nodes[i].X, c.Nodes[i].X));
      EXPECT_TRUE(SameBits(nodes[i].Y, c.Nodes[i].Y));
      EXPECT_EQ(nodes[i].PX, RoundHalfUp(400 * c.Nodes[i].X));
      EXPECT_EQ(nodes[i].PY, RoundHalfUp(400 * c.Nodes[i].Y));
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
  ExpectError(
      [&] {
        Nodes = ReadNodeFile(PathOf("bad.txt"));
        NodeCount = 3;
      },
      ErrorKind::Convert, "'x' is not a valid floating point value");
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
                                               {32, "I/O error 32"},       {112, "I/O error 112"}};
  for (const auto& c : codes) ExpectError([&] { RaiseFileError(c.first); }, ErrorKind::File, c.second);

  ExpectError([&] { ReadNodeFile(PathOf("missing.txt")); }, ErrorKind::File, "File not found");
  ExpectError([&] { ReadNodeFile(PathOf("no_folder/x.txt")); }, ErrorKind::File, "Invalid filename");
  ExpectError([&] { ReadNodeFile(Dir.string()); }, ErrorKind::File, "File access denied");
  ExpectError([&] { ReadNodeFile(""); }, ErrorKind::File, "Invalid filename");
  const std::vector<TNode> one = {{0.5L, 0.5L, 200, 200}};
  ExpectError([&] { WriteNodeFile(PathOf("no_folder/x.txt"), one, 1); }, ErrorKind::File, "Invalid filename");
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
  ExpectError([&] { WriteNodeFile(PathOf("folder.txt"), nodes, 1); }, ErrorKind::File, "File access denied");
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
    Extended R;
    int32_t Micro;  // the coordinate in millionths
    int32_t Pixel;
  };
  const Case cases[] = {
      {0.0L, 15000, 6},
      {0.5L, 500000, 200},
      {1.0L - 0x1p-64L, 985000, 394},  // the largest draw below 1
      {0.25L, 257500, 103},
  };
  for (const Case& c : cases) {
    const Extended x = CoordinateFromDraw(c.R);
    EXPECT_TRUE(SameBits(x, static_cast<Extended>(c.Micro) / 1000000)) << static_cast<double>(c.R);
    TNode node{x, x, 0, 0};
    SetNodePixels(node);
    EXPECT_EQ(node.PX, c.Pixel);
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
  const auto setZone = [](const std::string& zone) {
#ifdef _WIN32
    _putenv(("TZ=" + zone).c_str());
    _tzset();
#else
    if (zone.empty())
      unsetenv("TZ");
    else
      setenv("TZ", zone.c_str(), 1);
    tzset();
#endif
  };
  setZone("IST-5:30");
  const auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  constexpr int64_t Day = 86400000;
  for (int i = 0; i < 3; ++i) {
    const int64_t before = nowMs();
    const uint32_t seed = ClockSeed();
    const int64_t after = nowMs();
    EXPECT_LT(seed, static_cast<uint32_t>(Day));
    EXPECT_LE((static_cast<int64_t>(seed) - before % Day + Day) % Day, after - before)
        << "seed " << seed << ", clock " << before % Day;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  setZone(savedZone);
}

TEST(GenerateTest, RefusedQuantities) {
  // INT32_MAX nodes need about 100 GB.
  ExpectError([] { GenerateNodeSet(INT32_MAX, 1); }, ErrorKind::OutOfMemory, "Out of memory");
}

// ---- Reading as the text arrives, and saving faults ----

struct ReadResult {
  std::vector<TNode> Nodes;
  std::string Error;
};

ReadResult ReadInPieces(const std::string& bytes, size_t piece) {
  ReadResult r;
  try {
    NodeTextReader reader(bytes.size());
    for (size_t at = 0; at < bytes.size(); at += piece) {
      const size_t n = std::min(piece, bytes.size() - at);
      if (!reader.Feed(bytes.data() + at, bytes.data() + at + n)) break;
    }
    r.Nodes = reader.Finish();
  } catch (const NorrevikError& e) {
    r.Error = e.what();
  }
  return r;
}

// Lines cut anywhere by the chunks, a CR LF cut between its two bytes, a
// Ctrl-Z at a chunk start: fed a byte at a time or in odd pieces, the text
// reads as it does whole.
TEST_F(FileTest, ChunksCutAnywhereReadAsTheWhole) {
  const std::string texts[] = {
      "0.5 0.25\r\n0.125 0.75\r\n",
      "0.1 0.2\n\n0.3 0.4",
      "0.1\r 0.2\r\r\n\r\n",
      "0.1 0.2\n\x1A"
      "0.3 0.4\n",
      "0.1 0.2\n0.5 0.25\x1A\n",
      " 0.5 0.25",
      "0.1 0.2 0.3\r\n",
      "\r\n\n\n",
      "1e-1 2.5E-1\r\n-3 +4.\r\n",
      "0.5 abc",
      "0.5 0.5\n1e19 0.5\n",
      "0.3 0.4\r",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const ReadResult whole = ReadInPieces(text, text.size() + 1);
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7)}) {
      const ReadResult cut = ReadInPieces(text, piece);
      EXPECT_EQ(cut.Error, whole.Error) << piece;
      ASSERT_EQ(cut.Nodes.size(), whole.Nodes.size()) << piece;
      for (size_t i = 0; i < cut.Nodes.size(); ++i) {
        EXPECT_TRUE(SameBits(cut.Nodes[i].X, whole.Nodes[i].X) && SameBits(cut.Nodes[i].Y, whole.Nodes[i].Y));
        EXPECT_EQ(cut.Nodes[i].PX, whole.Nodes[i].PX);
      }
    }
  }
}

// A file of several chunks, with lines of every length crossing the chunk
// ends and texts that only the general rule reads.
TEST_F(FileTest, LargeFileReadsAsItsText) {
  std::string text;
  for (int i = 0; text.size() < 3 * NodeTextReader::ChunkBytes; ++i) {
    text += std::to_string(i % 977) + "." + std::string(i % 13, '7') + " ";
    text += i % 5 == 0 ? "0.123456789012345678901234567e-3" : std::to_string(i % 101) + "e-2";
    text += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 11 == 0) text += "\n";
  }
  const std::string path = PathOf("large.txt");
  Put(path, text);
  const std::vector<TNode> fromFile = ReadNodeFile(path);
  const std::vector<TNode> fromText = ParseNodeText(text);
  ASSERT_EQ(fromFile.size(), fromText.size());
  for (size_t i = 0; i < fromFile.size(); ++i) {
    ASSERT_TRUE(SameBits(fromFile[i].X, fromText[i].X) && SameBits(fromFile[i].Y, fromText[i].Y)) << i;
  }
  const std::vector<TNode> nodes = GenerateNodeSet(300000, 5);
  WriteNodeFile(path, nodes, 300000);
  const std::vector<TNode> back = ReadNodeFile(path);
  ASSERT_EQ(back.size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i)
    ASSERT_TRUE(SameBits(back[i].X, nodes[i].X) && SameBits(back[i].Y, nodes[i].Y)) << i;
}

// Lines longer than a chunk: a valid one is read whole; one that is
// certainly refused (a byte no number has) fails without keeping it whole.
// A refused field longer than a chunk is quoted by its start, marked "...";
// a shorter one exactly.
TEST_F(FileTest, LongLines) {
  const size_t big = 3 * NodeTextReader::ChunkBytes;
  const size_t half = NodeTextReader::ChunkBytes / 2;
  const size_t almostChunk = NodeTextReader::ChunkBytes - 64;
  const std::string bad = "' is not a valid floating point value";
  struct Case {
    std::string Text;
    std::string Error;  // empty: read fine
    bool Cut;           // the message quotes a cut field
  };
  const Case cases[] = {
      {"0.5 0." + std::string(big, '0') + "5\r\n0.25 0.5\r\n", "", false},
      {std::string(big, '\0'), "''" + bad.substr(1), false},  // no blank: empty X text
      {std::string(big, '\0') + "\n0.5 0.5\n", "''" + bad.substr(1), false},
      {"0.5 " + std::string(big, 'x'), "'xxx", true},
      {"0.5x " + std::string(big, 'x'), "'0.5x " + bad, false},  // the X text fails first
      {std::string(big, 'x') + " 0.5", "'xxx", true},
      {"0.5 " + std::string(big, '1') + "x\n", "'111", true},  // refused only at its end
      // A Y text refused by its first byte, but short enough to quote: its
      // line end comes a chunk later, and the message is exact.
      {"0." + std::string(big - half, '0') + "1 x" + std::string(almostChunk, '1') + "\r\n",
       "'x" + std::string(almostChunk, '1') + bad, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 8));
    const std::string path = PathOf("long.txt");
    Put(path, c.Text);
    try {
      const std::vector<TNode> nodes = ReadNodeFile(path);
      EXPECT_TRUE(c.Error.empty()) << "read " << nodes.size() << " nodes";
      ASSERT_EQ(nodes.size(), 2u);
      EXPECT_TRUE(SameBits(nodes[0].Y, 0.0L));
    } catch (const NorrevikError& e) {
      const std::string message = e.what();
      ASSERT_FALSE(c.Error.empty()) << message.substr(0, 40);
      EXPECT_EQ(e.Kind, ErrorKind::Convert);
      if (c.Cut) {
        EXPECT_EQ(message.substr(0, c.Error.size()), c.Error);
        EXPECT_EQ(message.substr(message.size() - bad.size() - 3), "..." + bad);
        EXPECT_LT(message.size(), big);
      } else {
        EXPECT_EQ(message, c.Error);
      }
    }
  }
}

// A temporary file left by an earlier save (a crash) under any name, or a
// name drawn twice, must not block the next save.
uint64_t RepeatingDraw(uint64_t) {
  static int calls = 0;
  return calls++ < 3 ? 0xABCDEF : 0x123456 + calls;
}

TEST_F(FileTest, LeftoverTemporaryFilesDoNotBlockSaving) {
  const std::string path = PathOf("nodes.txt");
  std::vector<std::string> leftovers;
  for (int i = 0; i < 64; ++i) {
#ifdef _WIN32
    const unsigned long process = static_cast<unsigned long>(_getpid());
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    leftovers.push_back("nodes.txt.~" + std::to_string(process) + "-" + std::to_string(i) + ".tmp");
    Put(PathOf(leftovers.back()), "left");
  }
  const auto saved = TempNameDraw;
  TempNameDraw = RepeatingDraw;
  const std::string taken = TempNameBeside(path, 1);
  Put(taken, "left");
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  EXPECT_NO_THROW(WriteNodeFile(path, nodes, 1));
  EXPECT_NO_THROW(WriteNodeFile(path, nodes, 1));
  TempNameDraw = saved;
  EXPECT_EQ(Slurp(path), "0.5 0.25\r\n");
  EXPECT_EQ(Slurp(taken), "left");
  EXPECT_EQ(Others({"nodes.txt"}).size(), leftovers.size() + 1);
}

// A name at the file-system limit saves: the temporary name does not grow
// with it.
TEST_F(FileTest, LongNameSaves) {
#ifdef _WIN32
  const size_t room = 259 - Dir.string().size() - 1;  // the whole path within MAX_PATH
#else
  const size_t room = 255;
#endif
  const std::string name = std::string(std::min<size_t>(room, 255) - 4, 'n') + ".txt";
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  EXPECT_NO_THROW(WriteNodeFile(PathOf(name), nodes, 1));
  EXPECT_EQ(Slurp(PathOf(name)), "0.5 0.25\r\n");
  EXPECT_TRUE(Others({name}).empty());
}

// A read-only file is refused as Windows refuses it, also to a privileged
// user, and keeps its content.
TEST_F(FileTest, ReadOnlyFileIsRefused) {
  const std::string path = PathOf("locked.txt");
  Put(path, "old content");
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  ExpectError([&] { WriteNodeFile(path, nodes, 1); }, ErrorKind::File, "File access denied");
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Slurp(path), "old content");
  EXPECT_TRUE(Others({"locked.txt"}).empty());
}

// Every name of a hard-linked file shows the new content.
TEST_F(FileTest, HardLinkedFileKeepsItsLinks) {
  const std::string path = PathOf("nodes.txt");
  Put(path, std::string(100, 'x'));
  std::error_code ec;
  fs::create_hard_link(path, PathOf("other.txt"), ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  WriteNodeFile(path, nodes, 1);
  EXPECT_EQ(Slurp(path), "0.5 0.25\r\n");
  EXPECT_EQ(Slurp(PathOf("other.txt")), "0.5 0.25\r\n");
  Put(PathOf("other.txt"), "still one file");  // the names still share the file
  EXPECT_EQ(Slurp(path), "still one file");
  EXPECT_TRUE(Others({"nodes.txt", "other.txt"}).empty());
}

#ifndef _WIN32
// Saving through a symbolic link replaces the file it points at, which
// keeps its permission bits; the link stays a link. A link to a missing
// file creates that file.
TEST_F(FileTest, SymbolicLinkKeepsPointingAtTheFile) {
  fs::create_directory(PathOf("real"));
  const std::string target = PathOf("real/nodes.txt");
  Put(target, "old content");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/nodes.txt", PathOf("link.txt"));
  fs::create_symlink("real/new.txt", PathOf("dangling.txt"));
  const std::vector<TNode> nodes = {{0.5L, 0.25L, 200, 100}};
  WriteNodeFile(PathOf("link.txt"), nodes, 1);
  WriteNodeFile(PathOf("dangling.txt"), nodes, 1);
  EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
  EXPECT_TRUE(fs::is_symlink(PathOf("dangling.txt")));
  EXPECT_EQ(Slurp(target), "0.5 0.25\r\n");
  EXPECT_EQ(Slurp(PathOf("real/new.txt")), "0.5 0.25\r\n");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(Others({"real", "link.txt", "dangling.txt"}).empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("real")), fs::directory_iterator()), 2);
}
#endif

}  // namespace

namespace {

// Staged files are replaced only on Commit: dropped before it, the old file
// stays and the temporary file goes; several commit together.
TEST_F(FileTest, StagedFilesReplaceOnlyOnCommit) {
  const std::string a = PathOf("a.txt"), b = PathOf("b.txt");
  Put(a, "old a");
  {
    StagedFile file(a);
    file.Append("new", 3);
    EXPECT_TRUE(fs::exists(file.TempPath()));
  }
  EXPECT_EQ(Slurp(a), "old a");
  EXPECT_TRUE(Others({"a.txt"}).empty());
  {
    StagedFile first(a), second(b);
    first.Append("new a", 5);
    second.Append("new b", 5);
    first.Finish();
    second.Finish();
    EXPECT_EQ(Slurp(a), "old a");
    first.Commit();
    second.Commit();
  }
  EXPECT_EQ(Slurp(a), "new a");
  EXPECT_EQ(Slurp(b), "new b");
  EXPECT_TRUE(Others({"a.txt", "b.txt"}).empty());
}

// A staged file replaces a hard-linked one whole: the other name keeps the
// old content (unlike WriteFileAtomically, which rewrites it in place).
TEST_F(FileTest, StagedFileBreaksAHardLink) {
  const std::string path = PathOf("nodes.txt");
  Put(path, "old");
  std::error_code ec;
  fs::create_hard_link(path, PathOf("other.txt"), ec);
  if (ec) GTEST_SKIP() << "no hard links here: " << ec.message();
  StagedFile file(path);
  file.Append("new", 3);
  file.Finish();
  file.Commit();
  EXPECT_EQ(Slurp(path), "new");
  EXPECT_EQ(Slurp(PathOf("other.txt")), "old");
}

// The temporary file is announced before it exists and after it is gone,
// so that a signal handler holding the list never misses one.
std::vector<std::pair<std::string, bool>> Watched;
void Watch(const std::string& path, bool held) { Watched.emplace_back(path, held); }

TEST_F(FileTest, TemporaryFilesAreWatched) {
  Watched.clear();
  TempFileWatch = Watch;
  std::string temp;
  {
    StagedFile file(PathOf("a.txt"));
    temp = file.TempPath();
    ASSERT_EQ(Watched.size(), 1u);
    EXPECT_EQ(Watched[0], std::make_pair(temp, true));
    file.Finish();
    file.Commit();
  }
  TempFileWatch = nullptr;
  ASSERT_EQ(Watched.size(), 2u);
  EXPECT_EQ(Watched[1], std::make_pair(temp, false));
}

// Two spellings of one file share an identity; a folder, a missing file in
// an existing folder and one in a missing folder are told apart.
TEST_F(FileTest, PathFacts) {
  Put(PathOf("x.txt"), "x");
  fs::create_directory(PathOf("sub"));
  const PathFacts file = ExaminePath(PathOf("x.txt"));
  EXPECT_EQ(file.Kind, PathKind::Regular);
  EXPECT_FALSE(file.Identity.empty());
  EXPECT_EQ(ExaminePath(PathOf("sub/../x.txt")).Identity, file.Identity);
  EXPECT_EQ(ExaminePath(PathOf("sub")).Kind, PathKind::Directory);
  const PathFacts missing = ExaminePath(PathOf("new.txt"));
  EXPECT_EQ(missing.Kind, PathKind::Missing);
  EXPECT_EQ(missing.Fault, PathFault::None);
  EXPECT_EQ(ExaminePath(PathOf("sub/../new.txt")).Identity, missing.Identity);
  EXPECT_NE(missing.Identity, file.Identity);
  EXPECT_EQ(ExaminePath(PathOf("none/new.txt")).Fault, PathFault::NoFolder);
  EXPECT_EQ(ExaminePath(PathOf("x.txt/new.txt")).Fault, PathFault::NoFolder);
  FileReader reader(PathOf("x.txt"));
  EXPECT_EQ(reader.Identity(), file.Identity);
#ifndef _WIN32
  fs::create_symlink("none/new.txt", PathOf("dangling.txt"));
  EXPECT_EQ(ExaminePath(PathOf("dangling.txt")).Fault, PathFault::NoFolder);
  fs::create_symlink("loop-b.txt", PathOf("loop-a.txt"));
  fs::create_symlink("loop-a.txt", PathOf("loop-b.txt"));
  EXPECT_EQ(ExaminePath(PathOf("loop-a.txt")).Fault, PathFault::LinkLoop);
  EXPECT_EQ(ExaminePath(PathOf("loop-a.txt/new.txt")).Fault, PathFault::LinkLoop);
  EXPECT_EQ(ExaminePath(PathOf(std::string(256, 'n'))).Fault, PathFault::NameTooLong);
  fs::create_symlink("x.txt", PathOf("link.txt"));
  EXPECT_EQ(ExaminePath(PathOf("link.txt")).Identity, file.Identity);
  EXPECT_EQ(ExaminePath("/dev/null").Kind, PathKind::Other);
#endif
}

// The reader names the line it refused, however the text was cut.
TEST(NodeTextReaderTest, NamesTheRefusedLine) {
  const struct {
    std::string Text;
    uint64_t Line;
  } cases[] = {
      {"0.5x 0.5\n", 1},
      {"0.5 0.5\r\n\r\n0.5 0.5\n0.5\t0.5\n", 4},
      {"0.5 0.5\n0.5 0.5x", 2},                                  // the last line, without LF
      {"0.5 0.5\n0.5 " + std::string(3 << 20, '9') + "x\n", 2},  // a long line, refused early
  };
  for (const auto& c : cases) {
    for (const size_t cut : {size_t(1), size_t(7), c.Text.size()}) {
      NodeTextReader reader(0);
      try {
        for (size_t at = 0; at < c.Text.size(); at += cut)
          reader.Feed(c.Text.data() + at, c.Text.data() + std::min(c.Text.size(), at + cut));
        reader.Finish();
        ADD_FAILURE() << "no error for " << c.Text.substr(0, 40);
      } catch (const NorrevikError& e) {
        EXPECT_EQ(reader.LineNumber(), c.Line) << c.Text.substr(0, 40) << " cut " << cut;
      }
    }
  }
}

}  // namespace
