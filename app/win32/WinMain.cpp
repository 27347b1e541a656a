// Program entry.
#include <new>
#include <typeinfo>

#include "Errors.h"
#include "Shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int code = 0;
  try {
    if (!StartUp()) ApplicationError("Exception", "The main window could not be created");
    code = RunMessageLoop();
  } catch (const NorrevikError& e) {
    ApplicationError(e.KindName(), e.what());
  } catch (const std::bad_alloc&) {
    ApplicationError("OutOfMemoryError", "Out of memory");
  } catch (const std::exception& e) {
    ApplicationError(typeid(e).name(), e.what());
  }
  // The window was closed during a solve. The worker still reads the node
  // set and the solver's arrays, which the static destructors would free
  // under it: end the process here without running them.
  if (WorkerRunning()) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  return code;
}
