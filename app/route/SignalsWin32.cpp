#include <windows.h>

#include <atomic>

#include "app/route/ExitCodes.h"
#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "nodes/FileIO.h"

namespace {

// Held by the main thread through a commit; a handler takes it and never
// gives it back, so that it ends the run before the first rename or after
// the last.
SRWLOCK CommitLock = SRWLOCK_INIT;
std::atomic<bool> Waiting{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT && signals::TakeAsStop()) return TRUE;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  Waiting.store(true);
  AcquireSRWLockExclusive(&CommitLock);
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

void HoldSignals(bool held) {
  if (held)
    AcquireSRWLockExclusive(&CommitLock);
  else
    ReleaseSRWLockExclusive(&CommitLock);
}

bool SignalWaiting() { return Waiting.load(); }
