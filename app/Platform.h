#pragma once
// Every call the program makes into the window system, in one table. The
// Windows shell fills it with user32, gdi32, comdlg32 and kernel32 calls
// (win32/Backend.cpp); the native tests fill it with a recorder. Nothing
// here includes <windows.h>.
#include <cstdint>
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

struct PlatformOperations {
  // The controls and the main window, from the commands.
  // The control's current text (GetWindowTextA, at most 254 characters).
  std::string (*ReadText)(Control which);
  void (*SetText)(Control which, const std::string& text);
  void (*Enable)(Control which, bool enabled);
  // The main window's caption.
  void (*SetCaption)(const std::string& text);
  // Modal box owned by the main window: caption "Error!", OK, error icon.
  void (*ErrorBox)(const std::string& text);
  // The open or save dialog with the given title; true and the chosen name
  // when the user picked one, false on cancel or failure.
  bool (*ChooseFile)(FileDialog kind, const char* title, std::string& name);

  // The solve's round trip.
  // Starts one worker on SolveThread; false when no thread could be made.
  bool (*StartWorker)();
  // On the worker: the performance counter (QueryPerformanceCounter).
  int64_t (*ReadCounter)();
  // On the worker, its last step: has SolveCompleted run on the window's
  // thread (a synchronous WM_SOLVED) and returns after it.
  void (*ReportSolved)();

  // The picture.
  // PictureHeight rows of PictureRowBytes, top row first, or null to let the
  // picture own plain memory (a DIB section on Windows).
  uint8_t* (*CreatePictureBits)();
  // Copies the whole picture to the main window at (9, 102).
  void (*ShowPicture)();
  // Repaints the main window at once (WM_PAINT sent to it), which shows the
  // picture again.
  void (*Repaint)();
};
extern PlatformOperations Platform;  // the table in use; set by UsePlatform

// Makes Operations the table in use. The solver and the picture sit on lower
// floors and cannot see this one: they get their calls (SolverHooks,
// PictureHooks: the counter, the completion report, the picture's memory)
// from the same table here, so a shell fills only this one. The picture is
// shown by the commands (ShowPicture, Commands.h), not from below.
void UsePlatform(const PlatformOperations& operations);
