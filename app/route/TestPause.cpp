#include "app/route/TestPause.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/route/Signals.h"

void TestPause(const char* stage, const char* where) {
  static const char* const Asked = std::getenv("NORREVIK_ROUTE_TEST_PAUSE");
  static bool done = false;
  if (Asked == nullptr || done || std::strcmp(Asked, stage) != 0) return;
  done = true;
  std::fprintf(stderr, "norrevik-route: test: paused %s\n", where);
  std::fflush(stderr);
  // A signal that is handled ends the run at once; a stop, or a signal
  // held until the commit is done, ends the pause.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end && !StopFlag()->load() && !SignalWaiting())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
