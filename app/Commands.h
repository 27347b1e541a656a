#pragma once
// The four commands of the main window and the handling of a finished solve,
// written once against the platform table (Platform.h).
#include <cstdint>
#include <string>

#include "app/Platform.h"

// Texts the commands show; every blank counts.
extern const char* const CaptionText;        // " Norrevik"
extern const char* const QuantityErrorText;  // refused node quantity
extern const char* const GroupsErrorText;    // refused group count
extern const char* const EmptyFileText;      // a loaded file without nodes
extern const char* const WorkerErrorText;    // no worker thread could be made

void LoadNodes();
void SaveNodes();
void GenerateNodes();
// Reads K, locks the window and starts the worker.
void SolveCommand();
// The WM_SOLVED handling: results, marks, route, controls back.
void SolveCompleted();
// A click on one of the four buttons; other controls do nothing.
void ClickCommand(Control which);
// Copies the whole picture to the window (Platform.ShowPicture): after every
// RedrawNodes of a command, and on each paint of the main window.
void ShowPicture();

// The last-resort report: "Exception <kind> in module <module> at <address>."
// then a line break and the message, with a full stop added when it lacks one.
std::string ApplicationErrorText(const char* kind, const std::string& module, uintptr_t address,
                                 const std::string& message);
