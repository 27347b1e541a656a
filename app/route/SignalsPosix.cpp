#include <signal.h>
#include <unistd.h>

#include "app/route/ExitCodes.h"
#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "nodes/FileIO.h"

namespace {

void OnSignal(int number) {
  if (number == SIGINT && signals::TakeAsStop()) return;
  signals::RemoveWatchedFiles();
  // A reader that went away (`| head`) ends the run as quietly as it would
  // without a handler, only without leaving temporary files behind.
  if (number == SIGPIPE) _exit(128 + SIGPIPE);
  EraseProgressFromSignal();
  static const char Text[] = "norrevik-route: interrupted\n";
  WriteToStandardError(Text, sizeof Text - 1);
  _exit(number == SIGINT ? ExitInterrupted : 128 + SIGTERM);
}

}  // namespace

void signals::RemoveFileNow(const char* path) { ::unlink(path); }

void InstallSignalHandlers() {
  TempFileWatch = WatchTempFile;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Each signal waits while another's handler runs: one cleanup, one exit.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGPIPE);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGPIPE, &action, nullptr);
}
