#pragma once
// What the commands need from the window system, as a small table of
// operations. The Windows shell fills it with user32/comdlg32 calls; the
// native tests fill it with a recorder. Nothing here includes <windows.h>.
#include <string>

// The ten child controls of the main window, in their creation order.
enum class Control {
  Load,
  Save,
  Solve,
  Generate,
  GroupEdit,
  NodeEdit,
  GroupsLabel,
  TimeLabel,
  DistanceLabel,
  NodesLabel,
};
constexpr int ControlCount = 10;

enum class FileDialog { Open, Save };

struct ShellPlatform {
  // The control's current text (GetWindowTextA, at most 254 characters).
  std::string (*ReadText)(Control Which);
  void (*SetText)(Control Which, const std::string& Text);
  void (*Enable)(Control Which, bool Enabled);
  // The main window's caption.
  void (*SetCaption)(const std::string& Text);
  // Modal box owned by the main window: caption "Error!", OK, error icon.
  void (*ErrorBox)(const std::string& Text);
  // The open or save dialog with the given title; true and the chosen name
  // when the user picked one, false on cancel or failure.
  bool (*ChooseFile)(FileDialog Kind, const char* Title, std::string& Name);
  // Starts one worker on SolveThread; false when no thread could be made.
  bool (*StartWorker)();
  // Repaints the picture at once (WM_PAINT sent to the main window).
  void (*Repaint)();
};
extern ShellPlatform ShellHooks;  // set by the shell before the first command
