#include "Commands.h"

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Errors.h"
#include "Generate.h"
#include "IntegerText.h"
#include "NodeFile.h"
#include "NumberText.h"
#include "Picture.h"
#include "Unit1.h"

ShellPlatform ShellHooks = {};

const char* const CaptionText = " Norrevik";
const char* const SolvingCaptionText = " Norrevik - executing, please wait...";
const char* const QuantityErrorText = "     Enter a valid quantity.";
const char* const GroupsErrorText = " Enter a valid number of groups.";
const char* const EmptyFileText = " The file holds no nodes.";
const char* const WorkerErrorText = " The solve could not be started.";

namespace {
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

void EnableInputs(bool Enabled) {
  for (Control c : Enabled ? UnlockOrder : LockOrder) ShellHooks.Enable(c, Enabled);
}

// Every command builds its result aside and commits only at the end, so an
// error shown here leaves the window and the node set as they were.
template <class Body>
void Guarded(Body&& body) {
  try {
    body();
  } catch (const NorrevikError& e) {
    ShellHooks.ErrorBox(e.what());
  } catch (const std::bad_alloc&) {
    ShellHooks.ErrorBox("Out of memory");
  } catch (const std::length_error&) {
    ShellHooks.ErrorBox("Out of memory");
  }
}

// Takes over a non-empty node set and shows it.
void UseNodes(std::vector<TNode>&& Fresh) {
  const int32_t count = static_cast<int32_t>(Fresh.size());
  Nodes = std::move(Fresh);
  NodeCount = count;
  RedrawNodes();
  ShellHooks.Enable(Control::Save, true);
  ShellHooks.Enable(Control::Solve, true);
  ShellHooks.SetText(Control::TimeLabel, ZeroTimeText);
  ShellHooks.SetText(Control::DistanceLabel, ZeroDistanceText);
}
}  // namespace

void LoadNodes() {
  Guarded([] {
    std::string name;
    if (!ShellHooks.ChooseFile(FileDialog::Open, LoadTitle, name)) return;
    std::vector<TNode> fresh = ReadNodeFile(name);
    if (fresh.empty()) {
      ShellHooks.ErrorBox(EmptyFileText);
      return;
    }
    UseNodes(std::move(fresh));
    ShellHooks.SetText(Control::NodeEdit, std::to_string(NodeCount));
  });
}

void SaveNodes() {
  Guarded([] {
    std::string name;
    if (!ShellHooks.ChooseFile(FileDialog::Save, SaveTitle, name)) return;
    WriteNodeFile(ForceTxtExtension(name), Nodes, NodeCount);
  });
}

void GenerateNodes() {
  Guarded([] {
    const std::string text = ShellHooks.ReadText(Control::NodeEdit);
    // Zero and negative counts would leave an empty or impossible node set.
    if (text.empty() || TextToInteger(text) <= 0) {
      ShellHooks.ErrorBox(QuantityErrorText);
      return;
    }
    UseNodes(GenerateNodeSet(TextToInteger(text), ClockSeed()));
  });
}

void SolveCommand() {
  Guarded([] {
    const int32_t groups = TextToInteger(ShellHooks.ReadText(Control::GroupEdit));
    if (groups < 3) {
      ShellHooks.ErrorBox(GroupsErrorText);
      return;
    }
    // The button is disabled without nodes; a stray click must still not
    // hand the solver or the drawing an empty set.
    if (NodeCount < 1) return;
    const std::string oldTime = ShellHooks.ReadText(Control::TimeLabel);
    const std::string oldDistance = ShellHooks.ReadText(Control::DistanceLabel);
    GroupCount = groups;
    EnableInputs(false);
    ShellHooks.SetCaption(SolvingCaptionText);
    ShellHooks.SetText(Control::TimeLabel, "Factual time: executing...");
    ShellHooks.SetText(Control::DistanceLabel, "Best distance: executing...");
    if (!ShellHooks.StartWorker()) {
      ShellHooks.SetText(Control::TimeLabel, oldTime);
      ShellHooks.SetText(Control::DistanceLabel, oldDistance);
      ShellHooks.SetCaption(CaptionText);
      EnableInputs(true);
      ShellHooks.ErrorBox(WorkerErrorText);
    }
  });
}

long double ElapsedSeconds(int64_t Start, int64_t Stop, int64_t Frequency) {
  if (Frequency == 0) return 0;  // no high-resolution counter
  return static_cast<long double>(Stop - Start) / static_cast<long double>(Frequency);
}

void SolveCompleted() {
  // Whatever goes wrong in the report, the window must come back.
  Guarded([] {
    if (SolveError) {
      ShellHooks.SetText(Control::TimeLabel, ZeroTimeText);
      ShellHooks.SetText(Control::DistanceLabel, ZeroDistanceText);
      if (NodeCount >= 1) RedrawNodes();
      ShellHooks.Repaint();
      ShellHooks.ErrorBox(SolveError);
      return;
    }
    const long double seconds = ElapsedSeconds(StartCount, StopCount, CounterFrequency);
    ShellHooks.SetText(Control::TimeLabel, "Factual time: " + NumberToText(seconds) + " sec");
    ShellHooks.SetText(Control::DistanceLabel, "Best distance: " + NumberToText(TotalDistance));
    if (NodeCount >= 1) {
      RedrawNodes();
      DrawRoute();
    }
    ShellHooks.Repaint();
  });
  EnableInputs(true);
  ShellHooks.SetCaption(CaptionText);
}

void ClickCommand(Control Which) {
  switch (Which) {
    case Control::Load: LoadNodes(); break;
    case Control::Save: SaveNodes(); break;
    case Control::Solve: SolveCommand(); break;
    case Control::Generate: GenerateNodes(); break;
    default: break;
  }
}

std::string ApplicationErrorText(const char* Kind, const std::string& Module, uintptr_t Address,
                                 const std::string& Message) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string address(2 * sizeof(uintptr_t), '0');
  for (size_t i = address.size(); i-- > 0; Address >>= 4) address[i] = Hex[Address & 15];
  std::string text = std::string("Exception ") + Kind + " in module " + Module + " at " + address +
                     ".\n" + Message;
  if (text.back() != '.') text += '.';
  return text;
}
