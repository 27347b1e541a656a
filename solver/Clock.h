#pragma once
// Wall-clock seconds for the tool's and the improver's time limits and
// progress lines. The solve's own time comes from the platform's counter
// (SolverHooks), which the window also shows; this clock only paces work.
#include <chrono>

using SteadyClock = std::chrono::steady_clock;

// Seconds from `since` to now.
inline double SecondsSince(SteadyClock::time_point since) {
  return std::chrono::duration<double>(SteadyClock::now() - since).count();
}
