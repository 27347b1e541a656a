#include "app/route/Progress.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#define NORREVIK_ISATTY _isatty
#define NORREVIK_FILENO _fileno
#else
#include <unistd.h>
#define NORREVIK_ISATTY isatty
#define NORREVIK_FILENO fileno
#endif

#include "solver/Clock.h"

namespace {
bool Enabled = false;
SteadyClock::time_point Start;
SteadyClock::time_point LastShown;
std::size_t ShownWidth = 0;  // characters of the line on screen, 0 when none

// At most ten lines a second, and none in the first tenth: a run that ends
// at once leaves no flicker behind.
bool Due() {
  if (!Enabled) return false;
  const SteadyClock::time_point now = SteadyClock::now();
  if (now - Start < std::chrono::milliseconds(100) || now - LastShown < std::chrono::milliseconds(100))
    return false;
  LastShown = now;
  return true;
}

void Show(const char* text) {
  std::string line = "\r";
  line += text;
  const std::size_t width = line.size() - 1;
  // Blanks over what is left of a longer earlier line.
  if (width < ShownWidth) line.append(ShownWidth - width, ' ');
  ShownWidth = width > ShownWidth ? width : ShownWidth;
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}
}  // namespace

void StartProgress(bool quiet) {
  Enabled = !quiet && NORREVIK_ISATTY(NORREVIK_FILENO(stderr));
  Start = SteadyClock::now();
  LastShown = Start - std::chrono::seconds(1);
  ShownWidth = 0;
}

void ShowSolveProgress(int32_t Pass, int64_t Settled, int64_t Total) {
  if (!Due()) return;
  const int percent = Total > 0 ? static_cast<int>(Settled * 100 / Total) : 100;
  char text[96];
  std::snprintf(text, sizeof text, " pass %d, %d%% placed, %.1f s", static_cast<int>(Pass), percent,
                SecondsSince(Start));
  Show(text);
}

void ShowImproveProgress(double Elapsed, double Length) {
  // The time of the whole run, not of this phase: the clock on the line
  // never runs backward.
  static_cast<void>(Elapsed);
  if (!Due()) return;
  char text[96];
  std::snprintf(text, sizeof text, " improving, length %.6g, %.1f s", Length, SecondsSince(Start));
  Show(text);
}

void EndProgress() {
  if (ShownWidth > 0) {
    std::fputs(("\r" + std::string(ShownWidth, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
  }
  ShownWidth = 0;
  Enabled = false;
}
