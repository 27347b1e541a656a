#pragma once
// The progress line of long runs: one line on stderr, rewritten in place,
// only when stderr is a terminal, erased when the run is done.
#include <cstdint>

// Turns the line on (unless quiet or stderr is no terminal) and starts the clock.
void StartProgress(bool quiet);
// The solver's hook (SolverPlatform::ReportProgress): pass, share placed, time.
void ShowSolveProgress(int32_t Pass, int64_t Settled, int64_t Total);
// The improver's hook (ImproveOptions::Progress): length so far, time.
void ShowImproveProgress(double Elapsed, double Length);
// Erases the line, if one was shown; call before anything else goes to stderr.
void EndProgress();
