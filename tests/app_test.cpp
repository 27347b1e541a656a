// The command logic against a recording fake of the window system: every
// visible effect (texts, enabled states, caption, boxes, dialogs, worker
// start, repaints) lands in one log, so tests assert sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/Controls.h"
#include "nodes/NumberText.h"
#include "picture/Picture.h"
#include "solver/Unit1.h"

namespace {
const char* const ControlNames[ControlCount] = {"Load",          "Save",      "Solve",       "Generate",
                                                "GroupEdit",     "NodeEdit",  "GroupsLabel", "TimeLabel",
                                                "DistanceLabel", "NodesLabel"};

constexpr uint32_t DisabledStyle = 0x08000000;  // WS_DISABLED in a control's style

enum class WorkerMode { Run, Hold, Fail };

struct FakeWindow {
  std::string Text[ControlCount];
  bool Enabled[ControlCount];
  std::string Caption;
  std::vector<std::string> Log;
  bool AnswerDialog = true;  // false: the user cancels
  std::string FileAnswer;
  WorkerMode Worker = WorkerMode::Run;
  std::deque<int64_t> Counter;  // readings handed to the solver
  std::vector<uint8_t> Shown;   // the picture as the last show found it
};
FakeWindow Fake;
std::vector<uint8_t> PictureBytes();

std::string FakeReadText(Control c) { return Fake.Text[static_cast<int>(c)]; }
void FakeSetText(Control c, const std::string& t) {
  Fake.Text[static_cast<int>(c)] = t;
  Fake.Log.push_back(std::string("text ") + ControlNames[static_cast<int>(c)] + " " + t);
}
void FakeEnable(Control c, bool on) {
  Fake.Enabled[static_cast<int>(c)] = on;
  Fake.Log.push_back(std::string(on ? "enable " : "disable ") + ControlNames[static_cast<int>(c)]);
}
void FakeSetCaption(const std::string& t) {
  Fake.Caption = t;
  Fake.Log.push_back("caption " + t);
}
void FakeErrorBox(const std::string& t) { Fake.Log.push_back("box " + t); }
bool FakeChooseFile(FileDialog kind, const char* title, std::string& name) {
  Fake.Log.push_back(std::string(kind == FileDialog::Open ? "open " : "save ") + title);
  if (!Fake.AnswerDialog) return false;
  name = Fake.FileAnswer;
  return true;
}
bool FakeStartWorker() {
  if (Fake.Worker == WorkerMode::Fail) return false;
  Fake.Log.push_back("worker");
  // The real worker's body, run to its end, completion report included.
  if (Fake.Worker == WorkerMode::Run) SolveThread();
  return true;
}
void FakeRepaint() { Fake.Log.push_back("repaint"); }
void FakeShow() {
  Fake.Log.push_back("show");
  Fake.Shown = PictureBytes();
}
int64_t FakeCounter() {
  if (Fake.Counter.empty()) return 0;
  const int64_t v = Fake.Counter.front();
  Fake.Counter.pop_front();
  return v;
}

// Pixel (column, row) as red, green, blue.
struct Rgb {
  int R, G, B;
  bool operator==(const Rgb& o) const { return R == o.R && G == o.G && B == o.B; }
};
Rgb PixelAt(int col, int row) {
  const uint8_t* p = Rows[row] + 3 * col;
  return {p[2], p[1], p[0]};
}
const Rgb Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Blue{0, 0, 255};

std::vector<uint8_t> PictureBytes() {
  std::vector<uint8_t> bytes;
  for (uint8_t* row : Rows) bytes.insert(bytes.end(), row, row + PictureRowBytes);
  return bytes;
}

// Everything a command may change, to show that a refused one changed nothing.
struct Snapshot {
  std::vector<std::string> Texts;
  std::vector<bool> Enabled;
  std::string Caption;
  std::vector<std::pair<long double, long double>> Coordinates;
  int32_t Count;
  std::vector<uint8_t> Picture;
  bool operator==(const Snapshot& o) const {
    return Texts == o.Texts && Enabled == o.Enabled && Caption == o.Caption && Coordinates == o.Coordinates &&
           Count == o.Count && Picture == o.Picture;
  }
};
Snapshot Take() {
  Snapshot s;
  for (int i = 0; i < ControlCount; ++i) {
    s.Texts.push_back(Fake.Text[i]);
    s.Enabled.push_back(Fake.Enabled[i]);
  }
  s.Caption = Fake.Caption;
  for (const TNode& n : Nodes) s.Coordinates.push_back({n.X, n.Y});
  s.Count = NodeCount;
  s.Picture = PictureBytes();
  return s;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Nodes.clear();
    NodeCount = 0;
    ResetSolverState();
    CounterFrequency = 1000;
    DecimalSeparator = '.';
    Fake = FakeWindow();
    for (int i = 0; i < ControlCount; ++i) {
      Fake.Text[i] = ControlTable[i].Text;
      Fake.Enabled[i] = (ControlTable[i].Style & DisabledStyle) == 0;
    }
    Fake.Caption = CaptionText;
    // The worker's report runs the completion at once, as the synchronous
    // WM_SOLVED does; the picture owns plain memory.
    UsePlatform({FakeReadText, FakeSetText, FakeEnable, FakeSetCaption, FakeErrorBox, FakeChooseFile,
                 FakeStartWorker, FakeCounter, SolveCompleted, nullptr, FakeShow, FakeRepaint});
    CreatePicture();
    Dir = std::filesystem::temp_directory_path() / ("norrevik_app_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path = (Dir / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Loads the text as a node file through the Load command.
  void LoadText(const std::string& content) {
    Fake.FileAnswer = WriteFile("in.txt", content);
    LoadNodes();
  }
  void SetEdit(Control c, const std::string& t) { Fake.Text[static_cast<int>(c)] = t; }
  std::string TextOf(Control c) { return Fake.Text[static_cast<int>(c)]; }
  bool EnabledOf(Control c) { return Fake.Enabled[static_cast<int>(c)]; }
  void ExpectInputsEnabled(bool on) {
    for (Control c : {Control::Load, Control::Save, Control::Solve, Control::Generate, Control::GroupEdit,
                      Control::NodeEdit})
      EXPECT_EQ(EnabledOf(c), on) << ControlNames[static_cast<int>(c)];
  }

  std::filesystem::path Dir;
};

// Three nodes spread out, with their marks on the picture.
const char* const ThreeNodes = "0.25 0.25\r\n0.5 0.75\r\n0.75 0.25\r\n";

TEST_F(AppTest, StartState) {
  EXPECT_FALSE(EnabledOf(Control::Save));
  EXPECT_FALSE(EnabledOf(Control::Solve));
  EXPECT_TRUE(EnabledOf(Control::Load));
  EXPECT_TRUE(EnabledOf(Control::Generate));
  EXPECT_TRUE(EnabledOf(Control::GroupEdit));
  EXPECT_TRUE(EnabledOf(Control::NodeEdit));
  EXPECT_EQ(TextOf(Control::GroupEdit), "13");
  EXPECT_EQ(TextOf(Control::NodeEdit), "100");
  EXPECT_EQ(TextOf(Control::TimeLabel), "Factual time: 0 sec");
  EXPECT_EQ(TextOf(Control::DistanceLabel), "Best distance: 0");
  EXPECT_EQ(TextOf(Control::GroupsLabel), "Groups = ");
  EXPECT_EQ(TextOf(Control::NodesLabel), "Nodes =");
  EXPECT_EQ(PixelAt(0, 0), White);
  EXPECT_EQ(PixelAt(399, 399), White);
}

TEST_F(AppTest, GenerateReplacesNodesAndEnablesSolve) {
  struct Case {
    const char* Text;
    int32_t Count;
  } cases[] = {{"100", 100}, {"1", 1}, {" 5", 5}, {"0x10", 16}, {"$10", 16}};
  for (const Case& c : cases) {
    SetUp();
    SetEdit(Control::NodeEdit, c.Text);
    GenerateNodes();
    ASSERT_EQ(NodeCount, c.Count) << c.Text;
    ASSERT_EQ(Nodes.size(), static_cast<size_t>(c.Count));
    for (int32_t i = 0; i < NodeCount; ++i) {
      EXPECT_TRUE(Nodes[i].PX >= 6 && Nodes[i].PX <= 394 && Nodes[i].PY >= 6 && Nodes[i].PY <= 394);
    }
    const std::vector<std::string> expected = {"show", "enable Save", "enable Solve",
                                               "text TimeLabel Factual time: 0 sec",
                                               "text DistanceLabel Best distance: 0"};
    EXPECT_EQ(Fake.Log, expected) << c.Text;
    EXPECT_EQ(TextOf(Control::NodeEdit), c.Text);  // the edit keeps what was typed
    // The last node's blue mark is on the picture.
    EXPECT_EQ(PixelAt(Nodes.back().PX, Nodes.back().PY), Blue);
  }
}

// Refused quantities: one box, and the earlier node set, picture and
// controls exactly as they were (no zeroed count either).
TEST_F(AppTest, GenerateRefusesWhatItCannotUse) {
  struct Case {
    const char* Text;
    const char* Box;
  } cases[] = {
      {"", QuantityErrorText},
      {"0", QuantityErrorText},
      {"00", QuantityErrorText},
      {"+0", QuantityErrorText},
      {"-5", QuantityErrorText},
      {"abc", "'abc' is not a valid integer value"},
      {"5 ", "'5 ' is not a valid integer value"},
      {"3000000000", "'3000000000' is not a valid integer value"},
      {"2147483647", "Out of memory"},  // about 96 GiB: refused by AllocationCap.cpp
  };
  for (const Case& c : cases) {
    SetUp();
    LoadText(ThreeNodes);
    ASSERT_EQ(NodeCount, 3);
    const Snapshot before = Take();
    Fake.Log.clear();
    SetEdit(Control::NodeEdit, c.Text);
    GenerateNodes();
    EXPECT_EQ(Fake.Log, std::vector<std::string>{std::string("box ") + c.Box}) << c.Text;
    SetEdit(Control::NodeEdit, before.Texts[static_cast<int>(Control::NodeEdit)]);
    EXPECT_TRUE(Take() == before) << c.Text;
  }
}

TEST_F(AppTest, LoadShowsTheFileNodes) {
  LoadText("0.5 0.25\r\n\r\n0.1 0.2\n0.3 0.4");
  ASSERT_EQ(NodeCount, 3);
  EXPECT_EQ(Nodes[0].PX, 200);
  EXPECT_EQ(Nodes[0].PY, 100);
  const std::vector<std::string> expected = {"open Load two-dimensional array",
                                             "show",
                                             "enable Save",
                                             "enable Solve",
                                             "text TimeLabel Factual time: 0 sec",
                                             "text DistanceLabel Best distance: 0",
                                             "text NodeEdit 3"};
  EXPECT_EQ(Fake.Log, expected);
  EXPECT_EQ(PixelAt(200, 100), Red);
  EXPECT_EQ(Fake.Shown, PictureBytes()) << "the window got the marks before they were finished";
}

// A failed, empty or cancelled Load changes nothing: not the node set, not
// the picture, not a button, label or edit.
TEST_F(AppTest, FailedLoadKeepsEverything) {
  struct Case {
    const char* Content;  // null: the file does not exist
    const char* Box;      // null: no box (the dialog was cancelled)
    bool Cancel;
  } cases[] = {
      {"", EmptyFileText, false},
      {"\r\n\n", EmptyFileText, false},
      {"abc 0.5\r\n", "'abc ' is not a valid floating point value", false},
      {"0.1 0.2\r\n0.5\r\n", "'' is not a valid floating point value", false},
      {"0.1 0.2 0.3\r\n", "'0.2 0.3' is not a valid floating point value", false},
      {"1e30 0.5\r\n", "Invalid floating point operation", false},
      {nullptr, "File not found", false},
      {"0.1 0.2\r\n", nullptr, true},
  };
  for (const Case& c : cases) {
    SetUp();
    SetEdit(Control::NodeEdit, "7");
    SetEdit(Control::GroupEdit, "5");
    GenerateNodes();
    const Snapshot before = Take();
    Fake.Log.clear();
    Fake.FileAnswer = c.Content ? WriteFile("in.txt", c.Content) : (Dir / "missing.txt").string();
    Fake.AnswerDialog = !c.Cancel;
    LoadNodes();
    std::vector<std::string> expected = {"open Load two-dimensional array"};
    if (c.Box) expected.push_back(std::string("box ") + c.Box);
    EXPECT_EQ(Fake.Log, expected) << (c.Content ? c.Content : "(missing)");
    EXPECT_TRUE(Take() == before) << (c.Content ? c.Content : "(missing)");
  }
}

TEST_F(AppTest, SaveWritesTxtAndChangesNothing) {
  LoadText(ThreeNodes);
  const Snapshot before = Take();
  Fake.Log.clear();
  Fake.FileAnswer = (Dir / "nodes.dat").string();
  SaveNodes();
  EXPECT_EQ(Fake.Log, std::vector<std::string>{"save Save two-dimensional array"});
  std::ifstream in(Dir / "nodes.txt", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), ThreeNodes);
  EXPECT_FALSE(std::filesystem::exists(Dir / "nodes.dat"));
  EXPECT_TRUE(Take() == before);

  // Cancelled: no file. Failed: a box, nothing else.
  Fake.Log.clear();
  Fake.AnswerDialog = false;
  Fake.FileAnswer = (Dir / "other").string();
  SaveNodes();
  EXPECT_FALSE(std::filesystem::exists(Dir / "other.txt"));
  Fake.AnswerDialog = true;
  Fake.FileAnswer = (Dir / "no such dir" / "x").string();
  SaveNodes();
  ASSERT_EQ(Fake.Log.size(), 3u);
  EXPECT_EQ(Fake.Log[2].rfind("box ", 0), 0u) << Fake.Log[2];
  EXPECT_TRUE(Take() == before);
}

TEST_F(AppTest, SolveRefusesGroupCounts) {
  struct Case {
    const char* Text;
    const char* Box;
  } cases[] = {
      {"2", GroupsErrorText},
      {"-1", GroupsErrorText},
      {"0", GroupsErrorText},
      {"", "'' is not a valid integer value"},
      {"1 3", "'1 3' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SetUp();
    LoadText(ThreeNodes);
    const Snapshot before = Take();
    Fake.Log.clear();
    SetEdit(Control::GroupEdit, c.Text);
    SolveCommand();
    EXPECT_EQ(Fake.Log, std::vector<std::string>{std::string("box ") + c.Box}) << c.Text;
    EXPECT_EQ(GroupCount, 0) << c.Text;
    SetEdit(Control::GroupEdit, before.Texts[static_cast<int>(Control::GroupEdit)]);
    EXPECT_TRUE(Take() == before) << c.Text;
  }
}

// The window through a solve: the solving state while the worker runs, then
// the completion in its order.
TEST_F(AppTest, SolveStatesAndCompletionOrder) {
  LoadText(ThreeNodes);
  const std::vector<uint8_t> marksOnly = PictureBytes();
  Fake.Log.clear();
  Fake.Worker = WorkerMode::Hold;
  SetEdit(Control::GroupEdit, "013");
  SolveCommand();
  EXPECT_EQ(GroupCount, 13);
  const std::vector<std::string> locking = {"disable Load",
                                            "disable Save",
                                            "disable Solve",
                                            "disable Generate",
                                            "disable GroupEdit",
                                            "disable NodeEdit",
                                            "caption  Norrevik - executing, please wait...",
                                            "text TimeLabel Factual time: executing...",
                                            "text DistanceLabel Best distance: executing...",
                                            "worker"};
  EXPECT_EQ(Fake.Log, locking);
  ExpectInputsEnabled(false);

  Fake.Log.clear();
  Fake.Counter = {1000, 1500};  // half a second at 1000 ticks a second
  SolveRoute();
  SolveCompleted();
  const std::vector<std::string> completion = {
      "text TimeLabel Factual time: 0.5 sec",
      "text DistanceLabel Best distance: " + NumberToText(TotalDistance),
      "show",
      "repaint",
      "enable Load",
      "enable Save",
      "enable Solve",
      "enable Generate",
      "enable NodeEdit",
      "enable GroupEdit",
      "caption  Norrevik"};
  EXPECT_EQ(Fake.Log, completion);
  // The show comes between the marks and the route; the repaint shows both.
  EXPECT_EQ(Fake.Shown, marksOnly);
  EXPECT_NE(PictureBytes(), marksOnly);
  ExpectInputsEnabled(true);
}

// A solve that ran out of memory hands back an empty route and its reason:
// the window says so, shows the nodes without a route and comes back.
TEST_F(AppTest, FailedSolveIsReportedAndTheWindowComesBack) {
  LoadText(ThreeNodes);
  const std::vector<uint8_t> marksOnly = PictureBytes();
  Fake.Worker = WorkerMode::Hold;
  SolveCommand();
  Fake.Log.clear();
  Route.clear();
  SolveError = "Out of memory";
  SolveCompleted();
  const std::vector<std::string> expected = {"text TimeLabel Factual time: 0 sec",
                                             "text DistanceLabel Best distance: 0",
                                             "show",
                                             "repaint",
                                             "box Out of memory",
                                             "enable Load",
                                             "enable Save",
                                             "enable Solve",
                                             "enable Generate",
                                             "enable NodeEdit",
                                             "enable GroupEdit",
                                             "caption  Norrevik"};
  EXPECT_EQ(Fake.Log, expected);
  EXPECT_EQ(PictureBytes(), marksOnly);
  ExpectInputsEnabled(true);
}

// Five nodes on a grid with even pixel distances, so the midpoint of any
// route edge is a pixel of its line.
TEST_F(AppTest, SolveOfFiveNodesDrawsFourLines) {
  LoadText("0.2 0.2\r\n0.8 0.3\r\n0.5 0.5\r\n0.3 0.8\r\n0.8 0.8\r\n");
  ASSERT_EQ(NodeCount, 5);
  SetEdit(Control::GroupEdit, "3");
  Fake.Counter = {10, 10};
  SolveCommand();
  ASSERT_EQ(Route.size(), 5u);
  EXPECT_EQ(Route.front(), 0);
  EXPECT_EQ(Route.back(), 4);
  long double length = 0;
  for (int i = 0; i + 1 < 5; ++i) {
    const TNode& a = Nodes[Route[i]];
    const TNode& b = Nodes[Route[i + 1]];
    EXPECT_EQ(PixelAt((a.PX + b.PX) / 2, (a.PY + b.PY) / 2), Black) << "edge " << i;
    length += Distance(Route[i], Route[i + 1]);
  }
  EXPECT_EQ(TextOf(Control::TimeLabel), "Factual time: 0 sec");
  EXPECT_EQ(TextOf(Control::DistanceLabel), "Best distance: " + NumberToText(length));
  EXPECT_EQ(Fake.Caption, " Norrevik");
  ExpectInputsEnabled(true);
  // The route lies over the marks but the marks' far pixels stay coloured.
  EXPECT_EQ(PixelAt(Nodes[0].PX, Nodes[0].PY - 2), Red);
  EXPECT_EQ(PixelAt(Nodes[4].PX, Nodes[4].PY + 2), Blue);
}

TEST_F(AppTest, SolveOfOneNodeDrawsNoLine) {
  LoadText("0.5 0.5\r\n");
  SetEdit(Control::GroupEdit, "3");
  SolveCommand();
  EXPECT_EQ(TextOf(Control::DistanceLabel), "Best distance: 0");
  int black = 0;
  for (int r = 0; r < PictureHeight; ++r)
    for (int c = 0; c < PictureWidth; ++c) black += PixelAt(c, r) == Black;
  EXPECT_EQ(black, 16);  // the ring alone
  ExpectInputsEnabled(true);
}

TEST_F(AppTest, NoCounterShowsZeroTime) {
  LoadText(ThreeNodes);
  CounterFrequency = 0;
  Fake.Counter = {100, 900};
  SolveCommand();
  EXPECT_EQ(TextOf(Control::TimeLabel), "Factual time: 0 sec");
  EXPECT_EQ(Fake.Caption, " Norrevik");
}

TEST_F(AppTest, WorkerThatCannotStartGivesTheWindowBack) {
  LoadText(ThreeNodes);
  SetEdit(Control::TimeLabel, "Factual time: 1.25 sec");  // as after an earlier solve
  SetEdit(Control::DistanceLabel, "Best distance: 2.5");
  const Snapshot before = Take();
  Fake.Worker = WorkerMode::Fail;
  Fake.Log.clear();
  SolveCommand();
  ASSERT_FALSE(Fake.Log.empty());
  EXPECT_EQ(Fake.Log.back(), std::string("box ") + WorkerErrorText);
  EXPECT_TRUE(Take() == before);
}

// Repeated points and points on or past the picture's edges solve and draw.
TEST_F(AppTest, EdgeAndRepeatedNodesSolveAndDraw) {
  LoadText("0 0\r\n1 1\r\n-0.5 1.5\r\n0.5 0.5\r\n0.5 0.5\r\n1 0\r\n3 -2\r\n0.5 0.5\r\n");
  ASSERT_EQ(NodeCount, 8);
  SetEdit(Control::GroupEdit, "3");
  SolveCommand();
  EXPECT_EQ(Fake.Caption, " Norrevik");
  EXPECT_EQ(TextOf(Control::DistanceLabel), "Best distance: " + NumberToText(TotalDistance));
  int blue = 0;  // the last node's mark survives, over the repeated nodes
  for (int r = 0; r < PictureHeight; ++r)
    for (int c = 0; c < PictureWidth; ++c) blue += PixelAt(c, r) == Blue;
  EXPECT_GT(blue, 0);
  ExpectInputsEnabled(true);
}

TEST_F(AppTest, OnlyTheFourButtonsRunCommands) {
  for (Control c : {Control::GroupEdit, Control::NodeEdit, Control::GroupsLabel, Control::TimeLabel,
                    Control::DistanceLabel, Control::NodesLabel})
    ClickCommand(c);
  EXPECT_TRUE(Fake.Log.empty());
  ClickCommand(Control::Generate);
  EXPECT_EQ(NodeCount, 100);
}

// The test's thread is the window's; a buffer growth on any other thread of
// the solve fails as an exhausted heap would. The window's thread dawdles
// at its own growths so that a helper gets segments on a busy machine.
std::thread::id WindowThread;
std::atomic<bool> HelperFailed{false};
void FailOffTheWindowThread() {
  if (std::this_thread::get_id() == WindowThread) {
    if (!HelperFailed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return;
  }
  HelperFailed = true;
  throw std::bad_alloc();
}

// Out of memory on a helper thread of a real two-thread solve: the error
// box, the nodes and their marks as they were, and the window back.
TEST_F(AppTest, OutOfMemoryOnASolveThreadShowsTheErrorBoxAndKeepsTheNodes) {
  std::string text;
  for (int i = 0; i < 4000; ++i)
    text += "0." + std::to_string(100000 + i * 7919 % 800000) + " 0." +
            std::to_string(100000 + i * 104729 % 800000) + "\r\n";
  LoadText(text);
  ASSERT_EQ(NodeCount, 4000);
  SetEdit(Control::GroupEdit, "5");
  const Snapshot loaded = Take();
  struct Restore {
    ~Restore() {
      BeforeBufferGrowth = nullptr;
      SolverThreads = 0;
    }
  } restore;
  WindowThread = std::this_thread::get_id();
  HelperFailed = false;
  BeforeBufferGrowth = FailOffTheWindowThread;
  SolverThreads = 2;
  Fake.Log.clear();
  SolveCommand();
  EXPECT_TRUE(HelperFailed);
  EXPECT_NE(std::find(Fake.Log.begin(), Fake.Log.end(), "box Out of memory"), Fake.Log.end());
  EXPECT_TRUE(Route.empty());
  Snapshot after = Take();
  EXPECT_EQ(after.Coordinates, loaded.Coordinates);
  EXPECT_EQ(after.Count, loaded.Count);
  EXPECT_TRUE(after.Picture == loaded.Picture) << "the marks alone, no route";
  EXPECT_EQ(TextOf(Control::DistanceLabel), "Best distance: 0");
  EXPECT_EQ(Fake.Caption, CaptionText);
  ExpectInputsEnabled(true);
}

TEST(ApplicationErrorTextTest, AddsTheFullStopOnlyWhenMissing) {
  struct Case {
    const char* Message;
    const char* Text;
  } cases[] = {
      {"Out of memory",
       "Exception OutOfMemoryError in module norrevik.exe at 00000000004012AB.\n"
       "Out of memory."},
      {"Bad value.",
       "Exception OutOfMemoryError in module norrevik.exe at 00000000004012AB.\n"
       "Bad value."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplicationErrorText("OutOfMemoryError", "norrevik.exe", 0x4012AB, c.Message), c.Text);
}

TEST(CentredPositionTest, TruncatesTowardZero) {
  struct Case {
    int32_t Work, Window, Expected;
  } cases[] = {{1920, 424, 748}, {1040, 535, 252}, {738, 535, 101}, {520, 535, -7}, {1024, 424, 300}};
  for (const Case& c : cases) EXPECT_EQ(CentredPosition(c.Work, c.Window), c.Expected);
}
}  // namespace
