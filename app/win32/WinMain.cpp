// Program entry.
#include "app/win32/Shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int code = 0;
  try {
    if (!StartUp()) ApplicationError("Exception", "The main window could not be created");
    code = RunMessageLoop();
  } catch (...) {
    ApplicationErrorForCurrent();
  }
  // The window was closed during a solve. The worker still reads the node
  // set and the solver's arrays, which the static destructors would free
  // under it: end the process here without running them.
  if (WorkerRunning()) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  return code;
}
