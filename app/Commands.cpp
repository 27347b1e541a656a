#include "app/Commands.h"

#include <new>
#include <utility>
#include <vector>

#include "nodes/Errors.h"
#include "nodes/Generate.h"
#include "nodes/IntegerText.h"
#include "nodes/NodeFile.h"
#include "nodes/NumberText.h"
#include "picture/Picture.h"
#include "solver/Settings.h"
#include "solver/Unit1.h"

const char* const CaptionText = " Norrevik";
const char* const QuantityErrorText = "     Enter a valid quantity.";
const char* const GroupsErrorText = " Enter a valid number of groups.";
const char* const EmptyFileText = " The file holds no nodes.";
const char* const WorkerErrorText = " The solve could not be started.";

namespace {
const char* const SolvingCaptionText = " Norrevik - executing, please wait...";
const char* const LoadTitle = "Load two-dimensional array";
const char* const SaveTitle = "Save two-dimensional array";
const char* const ZeroTimeText = "Factual time: 0 sec";
const char* const ZeroDistanceText = "Best distance: 0";

// The six controls that a solve locks, in the order they are locked; they
// come back with the node-count edit before the group-count edit.
const Control LockOrder[] = {Control::Load,     Control::Save,      Control::Solve,
                             Control::Generate, Control::GroupEdit, Control::NodeEdit};
const Control UnlockOrder[] = {Control::Load,     Control::Save,     Control::Solve,
                               Control::Generate, Control::NodeEdit, Control::GroupEdit};

void EnableInputs(bool enabled) {
  for (Control c : enabled ? UnlockOrder : LockOrder) Platform.Enable(c, enabled);
}

// Runs Command and shows the errors it may raise in the error box. Every
// command builds its result aside and commits only at the end, so an error
// shown here leaves the window and the node set as they were.
template <class Body>
void RunWithErrorBox(Body&& command) {
  try {
    command();
  } catch (const NorrevikError& e) {
    Platform.ErrorBox(e.what());
  } catch (const std::bad_alloc&) {
    Platform.ErrorBox("Out of memory");
  }
}

// Seconds between the two counter readings; 0 when there is no counter.
long double ElapsedSeconds(int64_t start, int64_t stop, int64_t frequency) {
  if (frequency == 0) return 0;  // no high-resolution counter
  return static_cast<long double>(stop - start) / static_cast<long double>(frequency);
}

// Takes over a non-empty node set and shows it.
void UseNodes(std::vector<TNode>&& fresh) {
  UseSolverNodes(std::move(fresh));
  RedrawNodes();
  ShowPicture();
  Platform.Enable(Control::Save, true);
  Platform.Enable(Control::Solve, true);
  Platform.SetText(Control::TimeLabel, ZeroTimeText);
  Platform.SetText(Control::DistanceLabel, ZeroDistanceText);
}
}  // namespace

void LoadNodes() {
  RunWithErrorBox([] {
    std::string name;
    if (!Platform.ChooseFile(FileDialog::Open, LoadTitle, name)) return;
    std::vector<TNode> fresh = ReadNodeFile(name);
    if (fresh.empty()) {
      Platform.ErrorBox(EmptyFileText);
      return;
    }
    UseNodes(std::move(fresh));
    Platform.SetText(Control::NodeEdit, std::to_string(NodeCount));
  });
}

void SaveNodes() {
  RunWithErrorBox([] {
    std::string name;
    if (!Platform.ChooseFile(FileDialog::Save, SaveTitle, name)) return;
    WriteNodeFile(ForceTxtExtension(name), Nodes, NodeCount);
  });
}

void GenerateNodes() {
  RunWithErrorBox([] {
    const std::string text = Platform.ReadText(Control::NodeEdit);
    // Zero and negative counts would leave an empty or impossible node set.
    if (text.empty() || TextToInteger(text) <= 0) {
      Platform.ErrorBox(QuantityErrorText);
      return;
    }
    UseNodes(GenerateNodeSet(TextToInteger(text), ClockSeed()));
  });
}

// SOLVE, from the click to the picture:
//  1. MainWndProc's WM_COMMAND (win32/MainWindow.cpp) calls ClickCommand,
//     which runs SolveCommand.
//  2. SolveCommand sets GroupCount (ApplySolverSettings), locks the six
//     inputs, shows the "executing" texts and calls Platform.StartWorker:
//     on Windows a time-critical thread (win32/Backend.cpp) that runs
//     SolveThread (solver/Solve.cpp). The window's thread goes back to its message loop.
//  3. The worker solves, reading the counter through Platform.ReadCounter,
//     and ends with Platform.ReportSolved (both reach the solver through
//     SolverHooks, see UsePlatform): on Windows a synchronous WM_SOLVED, so
//     the worker waits while the window's thread reads its results.
//  4. MainWndProc's WM_SOLVED runs SolveCompleted: the two labels,
//     RedrawNodes (picture/Marks.cpp) and ShowPicture, which shows the marks
//     through Platform.ShowPicture, DrawRoute (picture/Line.cpp), then
//     Platform.Repaint, whose WM_PAINT shows the finished picture; the inputs
//     and the caption come back. The send returns and the worker ends.
// The tests' table runs SolveThread inside StartWorker and SolveCompleted as
// ReportSolved, so there the whole trip happens within SolveCommand.
void SolveCommand() {
  RunWithErrorBox([] {
    const int32_t groups = TextToInteger(Platform.ReadText(Control::GroupEdit));
    if (groups < 3) {
      Platform.ErrorBox(GroupsErrorText);
      return;
    }
    // The button is disabled without nodes; a stray click must still not
    // hand the solver or the drawing an empty set.
    if (NodeCount < 1) return;
    const std::string oldTime = Platform.ReadText(Control::TimeLabel);
    const std::string oldDistance = Platform.ReadText(Control::DistanceLabel);
    SolverSettings settings = CurrentSolverSettings();
    settings.Groups = groups;
    ApplySolverSettings(settings);
    EnableInputs(false);
    Platform.SetCaption(SolvingCaptionText);
    Platform.SetText(Control::TimeLabel, "Factual time: executing...");
    Platform.SetText(Control::DistanceLabel, "Best distance: executing...");
    if (!Platform.StartWorker()) {
      Platform.SetText(Control::TimeLabel, oldTime);
      Platform.SetText(Control::DistanceLabel, oldDistance);
      Platform.SetCaption(CaptionText);
      EnableInputs(true);
      Platform.ErrorBox(WorkerErrorText);
    }
  });
}

void SolveCompleted() {
  // Whatever goes wrong in the report, the window must come back.
  RunWithErrorBox([] {
    if (SolveError) {
      Platform.SetText(Control::TimeLabel, ZeroTimeText);
      Platform.SetText(Control::DistanceLabel, ZeroDistanceText);
      if (NodeCount >= 1) {
        RedrawNodes();
        ShowPicture();
      }
      Platform.Repaint();
      Platform.ErrorBox(SolveError);
      return;
    }
    const long double seconds = ElapsedSeconds(StartCount, StopCount, CounterFrequency);
    Platform.SetText(Control::TimeLabel, "Factual time: " + NumberToText(seconds) + " sec");
    Platform.SetText(Control::DistanceLabel, "Best distance: " + NumberToText(TotalDistance));
    if (NodeCount >= 1) {
      // The marks alone reach the window first; the repaint shows the route.
      RedrawNodes();
      ShowPicture();
      DrawRoute();
    }
    Platform.Repaint();
  });
  EnableInputs(true);
  Platform.SetCaption(CaptionText);
}

void ShowPicture() {
  if (Platform.ShowPicture) Platform.ShowPicture();
}

void ClickCommand(Control which) {
  switch (which) {
    case Control::Load: LoadNodes(); break;
    case Control::Save: SaveNodes(); break;
    case Control::Solve: SolveCommand(); break;
    case Control::Generate: GenerateNodes(); break;
    default: break;
  }
}

std::string ApplicationErrorText(const char* kind, const std::string& module, uintptr_t address,
                                 const std::string& message) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string hex(2 * sizeof(uintptr_t), '0');
  for (size_t i = hex.size(); i-- > 0; address >>= 4) hex[i] = Hex[address & 15];
  std::string text =
      std::string("Exception ") + kind + " in module " + module + " at " + hex + ".\n" + message;
  if (text.back() != '.') text += '.';
  return text;
}
