// The real main window, in process, driven with real messages. Under Wine
// without a display this needs the null graphics driver; the test sets it
// for its prefix before the first window exists. Message boxes and file
// dialogs are answered through Platform: a real file dialog under the
// null driver would block invisibly.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/Controls.h"
#include "nodes/NumberText.h"
#include "picture/Picture.h"
#include "app/win32/Shell.h"
#include "solver/Unit1.h"

namespace {
std::vector<std::string> Boxes;         // texts of the boxes shown
std::vector<std::string> DialogTitles;  // titles of the file dialogs asked for
std::string FileAnswer;                 // the name the "user" picks

void ScriptedBox(const std::string& text) { Boxes.push_back(text); }
bool ScriptedChooseFile(FileDialog, const char* title, std::string& name) {
  DialogTitles.push_back(title);
  name = FileAnswer;
  return true;
}

HWND Handle(Control c) { return ControlWindows[static_cast<int>(c)]; }

std::string WindowText(HWND w) { return ReadEditText(w); }

void Click(Control c) {
  SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(Handle(c)));
}

void PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Pumps until the caption reads text or the time runs out.
bool WaitForCaption(const std::string& text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (WindowText(MainWindow) == text) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return false;
}

// Under Wine without a display, windows exist only with the null graphics
// driver. The desktop of this process already runs with the driver it found
// at start, so after setting it the test runs itself again as a child on a
// desktop of its own, which starts with the null driver.
bool NeedsNullDriverRestart() {
  if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return false;
  if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) > 0) return false;
  char value[16] = {};
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", "Graphics", RRF_RT_REG_SZ, nullptr, value,
                   &size) == ERROR_SUCCESS &&
      lstrcmpiA(value, "null") == 0)
    return false;
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  RegSetValueExA(key, "Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>("null"), 5);
  RegCloseKey(key);
  return true;
}

int RunAsChild() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  char desktop[] = "NorrevikTest";
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION process = {};
  std::string commandLine = GetCommandLineA();
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return 1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Nodes.clear();
    NodeCount = 0;
    ResetSolverState();
    Boxes.clear();
    DialogTitles.clear();
    ASSERT_TRUE(StartUp()) << "no main window: is the null graphics driver set?";
    Platform.ErrorBox = ScriptedBox;
    Platform.ChooseFile = ScriptedChooseFile;
    PumpMessages();
  }
  void TearDown() override {
    if (IsWindow(MainWindow)) DestroyWindow(MainWindow);
    // Take the quit message that WM_DESTROY posts.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    MainWindow = nullptr;
    // WM_DESTROY's unregistering fails while the window still exists.
    UnregisterClassA("NorrevikKlass", GetModuleHandleA(nullptr));
  }
};

TEST_F(Win32Test, MainWindowPlaceSizeAndCaption) {
  // Centred by the work area's size alone, from the screen's origin.
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  RECT r;
  GetWindowRect(MainWindow, &r);
  EXPECT_EQ(r.right - r.left, 424);
  EXPECT_EQ(r.bottom - r.top, 535);
  EXPECT_EQ(r.left, (area.right - area.left - 424) / 2);
  EXPECT_EQ(r.top, (area.bottom - area.top - 535) / 2);
  EXPECT_EQ(WindowText(MainWindow), " Norrevik");
  char className[64] = {};
  GetClassNameA(MainWindow, className, sizeof className);
  EXPECT_STREQ(className, "NorrevikKlass");
  const LONG style = GetWindowLongA(MainWindow, GWL_STYLE);
  EXPECT_EQ(style & 0x100A0000, 0x100A0000);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(CounterFrequency, 0);
}

// What the user sees, written out here rather than read from the table the
// window is built from, so a wrong row there shows up.
TEST_F(Win32Test, ControlsTextsStylesAndPlaces) {
  struct Expected {
    const char* ClassName;
    const char* Text;
    uint32_t Style;
    int X, Y, Width, Height;
  };
  const Expected expected[ControlCount] = {
      {"BUTTON", "Load", 0x50001000, 9, 7, 55, 25},
      {"BUTTON", "Save", 0x58001000, 9, 38, 55, 25},
      {"BUTTON", "SOLVE", 0x58001000, 9, 69, 55, 25},
      {"BUTTON", "Generate", 0x50001000, 72, 7, 55, 25},
      {"EDIT", "13", 0x50002000, 358, 9, 51, 15},
      {"EDIT", "100", 0x50002000, 180, 9, 81, 15},
      {"STATIC", "Groups = ", 0x50000000, 308, 10, 48, 15},
      {"STATIC", "Factual time: 0 sec", 0x50000000, 72, 60, 220, 15},
      {"STATIC", "Best distance: 0", 0x50000000, 72, 81, 240, 15},
      {"STATIC", "Nodes =", 0x50000000, 133, 10, 45, 15},
  };
  const Control order[ControlCount] = {Control::Load,        Control::Save,      Control::Solve,
                                       Control::Generate,    Control::GroupEdit, Control::NodeEdit,
                                       Control::GroupsLabel, Control::TimeLabel, Control::DistanceLabel,
                                       Control::NodesLabel};
  HWND previous = nullptr;
  for (int i = 0; i < ControlCount; ++i) {
    const Expected& c = expected[i];
    HWND w = Handle(order[i]);
    ASSERT_TRUE(IsWindow(w)) << c.Text;
    EXPECT_EQ(GetParent(w), MainWindow);
    // Created in this order: each one follows the one before among the children.
    EXPECT_EQ(GetWindow(w, GW_HWNDPREV), previous) << c.Text;
    previous = w;
    char className[64] = {};
    GetClassNameA(w, className, sizeof className);
    EXPECT_STREQ(CharUpperA(className), c.ClassName) << c.Text;
    EXPECT_EQ(WindowText(w), c.Text);
    // The window system may add low style bits of its own; the high ones and
    // every bit asked for must be there.
    const uint32_t style = static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE));
    EXPECT_EQ(style & 0xFFFF0000u, c.Style & 0xFFFF0000u) << c.Text;
    EXPECT_EQ(style & c.Style, c.Style) << c.Text;
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.X) << c.Text;
    EXPECT_EQ(r.top, c.Y) << c.Text;
    EXPECT_EQ(r.right - r.left, c.Width) << c.Text;
    EXPECT_EQ(r.bottom - r.top, c.Height) << c.Text;
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), UIFont) << c.Text;
  }
  EXPECT_EQ(GetFocus(), Handle(Control::Load));
}

TEST_F(Win32Test, ReadEditTextCutsAt254) {
  struct Case {
    std::string Text;
    std::string Read;
  } cases[] = {{"", ""}, {"42", "42"}, {std::string(300, '7'), std::string(254, '7')}};
  for (const Case& c : cases) {
    SetWindowTextA(Handle(Control::GroupEdit), c.Text.c_str());
    EXPECT_EQ(ReadEditText(Handle(Control::GroupEdit)), c.Read);
  }
}

TEST_F(Win32Test, ClicksRunCommandsAndNotificationsDoNot) {
  // An edit's change notification is passed on and changes nothing.
  SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE),
               reinterpret_cast<LPARAM>(Handle(Control::NodeEdit)));
  SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
  EXPECT_EQ(NodeCount, 0);

  SetWindowTextA(Handle(Control::NodeEdit), "0");
  Click(Control::Generate);
  EXPECT_EQ(Boxes, std::vector<std::string>{"     Enter a valid quantity."});
  EXPECT_FALSE(IsWindowEnabled(Handle(Control::Solve)));

  SetWindowTextA(Handle(Control::NodeEdit), "50");
  Click(Control::Generate);
  EXPECT_EQ(NodeCount, 50);
  EXPECT_TRUE(IsWindowEnabled(Handle(Control::Save)));
  EXPECT_TRUE(IsWindowEnabled(Handle(Control::Solve)));

  SetWindowTextA(Handle(Control::GroupEdit), "2");
  Click(Control::Solve);
  EXPECT_EQ(Boxes.back(), " Enter a valid number of groups.");
  EXPECT_EQ(WindowText(MainWindow), " Norrevik");
  EXPECT_TRUE(IsWindowEnabled(Handle(Control::Load)));
}

TEST_F(Win32Test, SaveAndLoadThroughTheButtons) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string base = std::string(dir) + "norrevik_win32_test";
  SetWindowTextA(Handle(Control::NodeEdit), "20");
  Click(Control::Generate);
  const std::vector<TNode> generated(Nodes.begin(), Nodes.begin() + NodeCount);
  FileAnswer = base + ".dat";
  Click(Control::Save);
  FileAnswer = base + ".txt";
  SetWindowTextA(Handle(Control::NodeEdit), "3");
  Click(Control::Generate);
  Click(Control::Load);
  DeleteFileA((base + ".txt").c_str());
  EXPECT_EQ(DialogTitles,
            (std::vector<std::string>{"Save two-dimensional array", "Load two-dimensional array"}));
  EXPECT_TRUE(Boxes.empty());
  ASSERT_EQ(NodeCount, 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Nodes[i].X, generated[i].X) << i;
    EXPECT_EQ(Nodes[i].PY, generated[i].PY) << i;
  }
  EXPECT_EQ(WindowText(Handle(Control::NodeEdit)), "20");
}

// The real worker thread and the real synchronous WM_SOLVED.
TEST_F(Win32Test, RealSolveLocksThenGivesTheWindowBack) {
  SetWindowTextA(Handle(Control::NodeEdit), "300");
  Click(Control::Generate);
  SetWindowTextA(Handle(Control::GroupEdit), "6");
  Click(Control::Solve);
  // The completion is handled only when this thread takes messages again.
  EXPECT_EQ(WindowText(MainWindow), " Norrevik - executing, please wait...");
  EXPECT_EQ(WindowText(Handle(Control::TimeLabel)), "Factual time: executing...");
  EXPECT_EQ(WindowText(Handle(Control::DistanceLabel)), "Best distance: executing...");
  for (Control c : {Control::Load, Control::Save, Control::Solve, Control::Generate, Control::GroupEdit,
                    Control::NodeEdit})
    EXPECT_FALSE(IsWindowEnabled(Handle(c)));
  EXPECT_EQ(GroupCount, 6);

  ASSERT_TRUE(WaitForCaption(" Norrevik", 60));
  for (Control c : {Control::Load, Control::Save, Control::Solve, Control::Generate, Control::GroupEdit,
                    Control::NodeEdit})
    EXPECT_TRUE(IsWindowEnabled(Handle(c)));
  const std::string time = WindowText(Handle(Control::TimeLabel));
  EXPECT_EQ(time.rfind("Factual time: ", 0), 0u) << time;
  EXPECT_EQ(time.substr(time.size() - 4), " sec") << time;
  EXPECT_EQ(WindowText(Handle(Control::DistanceLabel)), "Best distance: " + NumberToText(TotalDistance));
  ASSERT_EQ(Route.size(), 300u);
  // The route is in the DIB section: the midpoint of a route edge between
  // nodes at even distances lies on its line.
  int checked = 0;
  for (size_t i = 0; i + 1 < Route.size(); ++i) {
    const TNode& a = Nodes[Route[i]];
    const TNode& b = Nodes[Route[i + 1]];
    if ((a.PX - b.PX) % 2 || (a.PY - b.PY) % 2) continue;
    const uint8_t* p = Rows[(a.PY + b.PY) / 2] + 3 * ((a.PX + b.PX) / 2);
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << "edge " << i;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The "Error!" dialog among the thread's top-level windows.
HWND FindErrorBox(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND w, LPARAM out) -> BOOL {
        char cls[16] = {}, caption[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        GetWindowTextA(w, caption, sizeof caption);
        if (lstrcmpA(cls, "#32770") != 0 || lstrcmpA(caption, "Error!") != 0) return TRUE;
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The real error box: owned by the main window, caption "Error!". A watcher
// thread answers it.
TEST_F(Win32Test, RealErrorBoxIsOwnedAndAnswered) {
  InstallWin32Platform();  // the real box this time
  HWND owner = nullptr;
  std::string text;
  const DWORD uiThread = GetCurrentThreadId();
  HDESK desktop = GetThreadDesktop(uiThread);
  std::thread watcher([&] {
    // A new thread starts on the process's first desktop, which need not be
    // the test's own (see RunAsChild).
    SetThreadDesktop(desktop);
    for (int i = 0; i < 1000; ++i) {
      HWND box = FindErrorBox(uiThread);
      if (box) {
        owner = GetWindow(box, GW_OWNER);
        EnumChildWindows(
            box,
            [](HWND child, LPARAM out) -> BOOL {
              char buffer[256] = {};
              GetWindowTextA(child, buffer, sizeof buffer);
              char cls[32] = {};
              GetClassNameA(child, cls, sizeof cls);
              if (lstrcmpiA(cls, "Static") == 0 && buffer[0]) *reinterpret_cast<std::string*>(out) = buffer;
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&text));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(10);
    }
  });
  SetWindowTextA(Handle(Control::GroupEdit), "");
  SetWindowTextA(Handle(Control::NodeEdit), "5");
  Click(Control::Generate);
  Click(Control::Solve);  // returns once the box is closed
  watcher.join();
  EXPECT_EQ(owner, MainWindow);
  EXPECT_EQ(text, "'' is not a valid integer value");
  EXPECT_EQ(WindowText(MainWindow), " Norrevik");
}
}  // namespace

int main(int argc, char** argv) {
  if (NeedsNullDriverRestart()) return RunAsChild();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
