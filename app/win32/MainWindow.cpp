// The main window's procedure: one handler per message.
#include "app/Commands.h"
#include "app/Controls.h"
#include "picture/Picture.h"
#include "app/win32/Shell.h"

// Null until WM_CREATE runs OnCreate, which fills entry i from ControlTable[i]; casting a Control
// to int therefore finds its handle.
HWND ControlWindows[ControlCount] = {};

std::string ReadEditText(HWND Control) {
  char buffer[255];
  const int length = GetWindowTextA(Control, buffer, 255);
  // A length of 0 means an empty control or a failed call; either way no byte of the buffer is
  // read, which matters because it starts uninitialised.
  return std::string(buffer, length > 0 ? length : 0);
}

namespace {
// Runs inside CreateWindowExA, before MainWindow is assigned, so the children take their parent
// from the parameter. UIFont must already exist, as StartUp ensures.
LRESULT OnCreate(HWND window) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  for (int i = 0; i < ControlCount; ++i) {
    const ControlLayout& layout = ControlTable[i];
    ControlWindows[i] = CreateWindowExA(0, layout.ClassName, layout.Text, layout.Style, layout.X, layout.Y,
                                        layout.Width, layout.Height, window, nullptr, instance, nullptr);
    SendMessageA(ControlWindows[i], WM_SETFONT, reinterpret_cast<WPARAM>(UIFont), 0);
  }
  SetFocus(ControlWindows[static_cast<int>(Control::Load)]);
  return 0;
}

LRESULT OnDestroy() {
  DeleteObject(UIFont);
  UnregisterClassA("NorrevikKlass", GetModuleHandleA(nullptr));
  PostQuitMessage(0);
  return 0;
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  // ShowPictureInWindow blits through its own GetDC, not paint.hdc, whose clipping would hide the
  // drawing when Repaint sends WM_PAINT with nothing invalid.
  ShowPicture();
  EndPaint(window, &paint);
  return 0;
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
  const HWND sender = reinterpret_cast<HWND>(lParam);
  // Menu commands arrive without a handle; a null sender would also match a control whose creation
  // failed.
  if (!sender) return 0;
  for (Control button : {Control::Load, Control::Save, Control::Solve, Control::Generate})
    if (sender == ControlWindows[static_cast<int>(button)]) ClickCommand(button);
  return 0;
}

LRESULT OnSolved() {
  // The worker waits in SendMessageA until this returns, so the solve thread is still alive here.
  SolveCompleted();
  return 0;
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: return OnDestroy();
    case WM_PAINT: return OnPaint(window);
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_SOLVED: return OnSolved();
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
}  // namespace

// The commands report the errors they expect themselves. Anything else must
// not unwind through the window system's frames, so it ends here.
LRESULT CALLBACK MainWndProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  try {
    return Dispatch(Window, Message, WParam, LParam);
  } catch (...) {
    ApplicationErrorForCurrent();
  }
}
