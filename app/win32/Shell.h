#pragma once
// The Windows side of the shell: start-up, the main window and its
// procedure, and the Win32 platform table.
#include <windows.h>

#include <string>

#include "app/Platform.h"

constexpr UINT WM_SOLVED = 0x8008;  // WM_APP + 8: the worker's completion report

extern HWND MainWindow;                    // the main window; 0 until CreateWindowExA returns
extern HFONT UIFont;                       // font of every child control
extern RECT WorkArea;                      // the desktop's work area at start-up
extern HWND ControlWindows[ControlCount];  // child control handles, indexed by Control

LRESULT CALLBACK MainWndProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
// The control's text, at most 254 characters; empty when the call fails.
std::string ReadEditText(HWND Control);

// Makes the Win32 calls the platform table in use (UsePlatform).
void InstallWin32Platform();
// Start-up up to the message loop: counter, font, class, window, picture.
// False when the class or the window could not be made.
bool StartUp();
// Runs the message loop until the quit message; returns its exit code.
int RunMessageLoop();
// True while a solve's worker thread has not ended.
bool WorkerRunning();

// The last-resort report: task-modal "Application Error" box, then exit code 1.
[[noreturn]] void ApplicationError(const char* kind, const std::string& message);
// ApplicationError for the exception being handled; call it inside a catch.
[[noreturn]] void ApplicationErrorForCurrent();
