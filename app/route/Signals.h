#pragma once
// Ctrl+C and termination (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C,
// Ctrl+Break and closing the console). Each removes the temporary files of
// writes in progress, ends the progress line and ends the run at once, with
// exit code 128 + the signal's number (ExitInterrupted, 130, for Ctrl+C,
// 143 for SIGTERM, 129 for SIGHUP; on Windows always ExitInterrupted),
// except the first Ctrl+C while a stop is allowed: that only sets the stop
// flag, so that the improvement ends at its next safe point and the best
// route so far is still printed and written. A signal that the caller
// ignored (nohup, trap '') stays ignored.
#include <atomic>
#include <string>

// Installs the handlers and makes WatchTempFile the file layer's
// TempFileWatch.
void InstallSignalHandlers();

// While allowed, the first Ctrl+C asks for a stop instead of ending the run.
void AllowStop(bool allowed);

// The flag the first Ctrl+C sets while a stop is allowed
// (ImproveOptions::Stop).
const std::atomic<bool>* StopFlag();

// While held (on the calling thread, the only one left when files are
// committed), a signal waits and ends the run only once released: the
// renames of the commit are all done or none.
void HoldSignals(bool held);

// Whether a signal waits for HoldSignals(false).
bool SignalWaiting();

// Keeps a temporary file's path where a handler can remove it (held true)
// or forgets it (held false). Up to 8 at a time; more are not watched.
void WatchTempFile(const std::string& path, bool held);

// --- Shared by the platform files.
namespace signals {
// Removes every watched temporary file; only async-signal-safe calls.
void RemoveWatchedFiles();
// What the first Ctrl+C does: true when it only set the stop flag.
bool TakeAsStop();
// The platform's removal of one file by name, safe in a handler.
void RemoveFileNow(const char* path);
}  // namespace signals
