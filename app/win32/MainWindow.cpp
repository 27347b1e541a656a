// The main window's procedure: one handler per message.
#include "app/Commands.h"
#include "app/Controls.h"
#include "picture/Picture.h"
#include "app/win32/Shell.h"

HWND ControlWindows[ControlCount] = {};

std::string ReadEditText(HWND Edit) {
  char buffer[255];
  const int length = GetWindowTextA(Edit, buffer, 255);
  return std::string(buffer, length > 0 ? length : 0);
}

namespace {
LRESULT OnCreate(HWND Window) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  for (int i = 0; i < ControlCount; ++i) {
    const ControlLayout& layout = ControlTable[i];
    ControlWindows[i] = CreateWindowExA(0, layout.ClassName, layout.Text, layout.Style, layout.X, layout.Y,
                                        layout.Width, layout.Height, Window, nullptr, instance, nullptr);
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

LRESULT OnPaint(HWND Window) {
  PAINTSTRUCT paint;
  BeginPaint(Window, &paint);
  ShowPicture();
  EndPaint(Window, &paint);
  return 0;
}

LRESULT OnCommand(HWND Window, WPARAM WParam, LPARAM LParam) {
  if (HIWORD(WParam) != BN_CLICKED) return DefWindowProcA(Window, WM_COMMAND, WParam, LParam);
  const HWND sender = reinterpret_cast<HWND>(LParam);
  if (!sender) return 0;
  for (Control button : {Control::Load, Control::Save, Control::Solve, Control::Generate})
    if (sender == ControlWindows[static_cast<int>(button)]) ClickCommand(button);
  return 0;
}

LRESULT OnSolved() {
  SolveCompleted();
  return 0;
}

LRESULT Dispatch(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_CREATE: return OnCreate(Window);
    case WM_DESTROY: return OnDestroy();
    case WM_PAINT: return OnPaint(Window);
    case WM_COMMAND: return OnCommand(Window, WParam, LParam);
    case WM_SOLVED: return OnSolved();
    default: return DefWindowProcA(Window, Message, WParam, LParam);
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
