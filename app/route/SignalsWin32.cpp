#include <windows.h>

#include "app/route/ExitCodes.h"
#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "nodes/FileIO.h"

namespace {

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT && signals::TakeAsStop()) return TRUE;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  signals::RemoveWatchedFiles();
  EraseProgressFromSignal();
  static const char Text[] = "norrevik-route: interrupted\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), Text, sizeof Text - 1, &written, nullptr);
  // Not ExitProcess: the main thread may hold the C library's locks.
  TerminateProcess(GetCurrentProcess(), ExitInterrupted);
  return TRUE;
}

}  // namespace

// The temporary files are opened with FILE_SHARE_DELETE, so this works
// while the writer still holds them; the name goes when the last handle does.
void signals::RemoveFileNow(const char* path) { DeleteFileA(path); }

void InstallSignalHandlers() {
  TempFileWatch = WatchTempFile;
  SetConsoleCtrlHandler(OnControl, TRUE);
}
