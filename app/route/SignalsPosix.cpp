#include <signal.h>
#include <unistd.h>

#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "nodes/FileIO.h"

namespace {

constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void OnSignal(int number) {
  if (number == SIGINT && signals::TakeAsStop()) return;
  signals::RemoveWatchedFiles();
  // A reader that went away (`| head`) ends the run as quietly as it would
  // without a handler, only without leaving temporary files behind.
  if (number != SIGPIPE) {
    EraseProgressFromSignal();
    static const char Text[] = "norrevik-route: interrupted\n";
    WriteToStandardError(Text, sizeof Text - 1);
  }
  _exit(128 + number);
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : Handled) sigaddset(&set, number);
  return set;
}

}  // namespace

void signals::RemoveFileNow(const char* path) { ::unlink(path); }

void InstallSignalHandlers() {
  TempFileWatch = WatchTempFile;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // Each signal waits while another's handler runs: one cleanup, one exit.
  action.sa_mask = HandledSet();
  action.sa_flags = SA_RESTART;
  for (const int number : Handled) {
    // Ignored by the caller (nohup, trap ''): the caller's choice stands. An
    // ignored SIGPIPE makes a write to a reader gone fail, which is reported.
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

void HoldSignals(bool held) {
  const sigset_t set = HandledSet();
  pthread_sigmask(held ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

bool SignalWaiting() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int number : Handled)
    if (sigismember(&pending, number) == 1) return true;
  return false;
}
