// Start-up, the message loop and the last-resort error report.
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "app/Commands.h"
#include "app/Controls.h"
#include "nodes/Errors.h"
#include "nodes/NumberText.h"
#include "picture/Picture.h"
#include "app/win32/Shell.h"
#include "solver/Settings.h"

HWND MainWindow = nullptr;
HFONT UIFont = nullptr;
RECT WorkArea = {};

namespace {
// The locale's decimal separator, first character; "." when unreadable.
char LocaleDecimalSeparator() {
  char buffer[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 1) return buffer[0];
  return '.';
}
}  // namespace

bool StartUp() {
  // Windows starts threads with 53-bit x87 precision; the number text and the
  // node file on this thread compute in full extended precision.
  UseExtendedPrecision();
  DecimalSeparator = LocaleDecimalSeparator();
  InstallWin32Platform();

  LARGE_INTEGER frequency;
  SolverSettings settings = CurrentSolverSettings();
  settings.CounterFrequency = QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
  ApplySolverSettings(settings);
  UIFont = CreateFontA(8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "MS Sans Serif");

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hIcon = LoadIconA(instance, "MAINICON");
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(5));  // COLOR_MENU + 1
  windowClass.lpszClassName = "NorrevikKlass";
  if (!RegisterClassA(&windowClass)) return false;

  SystemParametersInfoA(SPI_GETWORKAREA, 0, &WorkArea, 0);
  MainWindow = CreateWindowExA(0, "NorrevikKlass", CaptionText, MainWindowStyle,
                               CentredPosition(WorkArea.right - WorkArea.left, MainWindowWidth),
                               CentredPosition(WorkArea.bottom - WorkArea.top, MainWindowHeight),
                               MainWindowWidth, MainWindowHeight, nullptr, nullptr, instance, nullptr);
  if (!MainWindow) {
    UnregisterClassA("NorrevikKlass", instance);
    return false;
  }
  CreatePicture();
  return true;
}

int RunMessageLoop() {
  MSG message;
  // -1 (a failed call) keeps the loop going, like any value but 0.
  while (GetMessageA(&message, nullptr, 0, 0) != 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

void ApplicationError(const char* kind, const std::string& message) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string module = path;
  const size_t slash = module.find_last_of("\\/");
  if (slash != std::string::npos) module.erase(0, slash + 1);
  const std::string text =
      ApplicationErrorText(kind, module, reinterpret_cast<uintptr_t>(__builtin_return_address(0)), message);
  MessageBoxA(nullptr, text.c_str(), "Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  // A worker may still be using the solver's state: end at once.
  TerminateProcess(GetCurrentProcess(), 1);
  std::abort();
}

void ApplicationErrorForCurrent() {
  try {
    throw;
  } catch (const NorrevikError& e) {
    ApplicationError(e.KindName(), e.what());
  } catch (const std::bad_alloc&) {
    ApplicationError("OutOfMemoryError", "Out of memory");
  } catch (const std::exception& e) {
    ApplicationError(typeid(e).name(), e.what());
  } catch (...) {
    ApplicationError("Exception", "Unknown error");
  }
}
