#pragma once
// The progress line of long runs: one line on stderr, rewritten in place
// by a ticker thread (so its clock runs on inside a long pass or search;
// when no thread can be had, by the reports alone), never wider than the
// terminal, only when stderr is a terminal, erased when the run is done.
#include <cstddef>
#include <cstdint>

// Turns the line on (unless quiet or stderr is no terminal), starts the
// clock and the ticker.
void StartProgress(bool quiet);
// The solver's hook (SolverPlatform::ReportProgress): pass, share placed.
void ShowSolveProgress(int32_t pass, int64_t settled, int64_t total);
// The improver's hook (ImproveOptions::Progress): the current length. Any
// thread may call it.
void ShowImproveProgress(double elapsed, double length);
// Stops the ticker and erases the line, if one was shown; call before
// anything else goes to stderr. Once it returns nothing more is drawn.
void EndProgress();
// Erases the line from a signal handler (or a console control handler):
// only atomics and write(2) on a buffer made in advance. Nothing is drawn
// after it, until the next StartProgress.
void EraseProgressFromSignal();
// Writes all of bytes to stderr (file descriptor 2) with write(2), past
// short writes; safe in a signal handler. Gives up on an error.
void WriteToStandardError(const char* bytes, std::size_t size);
