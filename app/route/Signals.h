#pragma once
// Ctrl+C and termination (SIGINT, SIGTERM; on Windows Ctrl+C, Ctrl+Break
// and closing the console). Each removes the temporary files of writes in
// progress, ends the progress line and ends the run at once, with exit code
// ExitInterrupted, 130 (143 for SIGTERM), except the first Ctrl+C while a stop is allowed:
// that only sets the stop flag, so that the improvement ends at its next
// safe point and the best route so far is still printed and written.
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
