#include "app/route/Progress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#define NORREVIK_ISATTY _isatty
#define NORREVIK_WRITE _write
#else
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#define NORREVIK_ISATTY isatty
#define NORREVIK_WRITE write
#endif

#include "solver/Clock.h"
#include "solver/Threads.h"

namespace {
constexpr int ErrorFd = 2;
// Widest line ever drawn; wider terminals get this much.
constexpr std::size_t MaxWidth = 400;
// Redraws a second: the clock on the line must visibly move.
constexpr std::chrono::milliseconds TickPeriod(250);
// No line in the first tenth: a run that ends at once leaves no flicker.
constexpr std::chrono::milliseconds FirstDraw(100);

// What the line shows, as last reported.
struct ProgressState {
  bool Improving = false;
  int32_t Pass = 0;
  int64_t Settled = 0, Total = 0;
  double Length = 0;
};

std::mutex StateLock;
std::condition_variable TickWait;
ProgressState State;
bool Stopping = false;
std::thread Ticker;
SteadyClock::time_point Start;
// Without a ticker (no thread to be had) the reports draw the line, under
// StateLock, at most once a TickPeriod; LastDraw is the last one's time.
std::atomic<bool> ReportsDraw{false};
SteadyClock::time_point LastDraw;

// The signal handler's view: it may read atomics and write(2), nothing more.
std::atomic<bool> Silenced{true};
std::atomic<bool> Drawing{false};
std::atomic<std::size_t> ShownWidth{0};  // characters of the line on screen, 0 when none
// '\r' and MaxWidth blanks, filled once: the signal handler writes a prefix of it.
char Blanks[MaxWidth + 1];

// Columns of the terminal on stderr, read anew for every line: a resized
// window cuts the next line to its new width. 80 when it cannot be told.
std::size_t TerminalWidth() {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
  winsize size{};
  if (ioctl(ErrorFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  return 80;
}

// The clock first: on a narrow terminal the cut takes the end of the line,
// and the clock is what shows that the run is alive.
std::string LineText(const ProgressState& state, double seconds) {
  char text[160];
  if (state.Improving) {
    std::snprintf(text, sizeof text, " %.1f s, improving, length %.10g", seconds, state.Length);
  } else {
    const int percent = state.Total > 0 ? static_cast<int>(state.Settled * 100 / state.Total) : 0;
    std::snprintf(text, sizeof text, " %.1f s, pass %d, %d%% placed", seconds, static_cast<int>(state.Pass),
                  percent);
  }
  return text;
}

// Rewrites the line. A line as wide as the terminal would wrap on some
// terminals, and a wrapped line cannot be rewritten with "\r": one column
// stays free.
void Draw(const std::string& text) {
  const std::size_t columns = TerminalWidth();
  std::size_t width = text.size();
  const std::size_t fit = columns > 1 ? columns - 1 : 0;
  if (width > MaxWidth) width = MaxWidth;
  if (width > fit) {
    // A number cut in its middle reads as another number ("length 75" for
    // 752.4): the cut goes back to the end of the last whole field.
    const std::size_t comma = text.rfind(',', fit);
    width = comma != std::string::npos && comma > 0 ? comma : fit;
  }
  std::string line = "\r" + text.substr(0, width);
  // Blanks over what is left of a longer earlier line.
  const std::size_t shown = ShownWidth.load();
  const std::size_t cover = shown < fit ? shown : fit;
  if (width < cover) line.append(cover - width, ' ');
  // Checked after Drawing is set, as the signal handler sets Silenced
  // before it looks at Drawing: one of the two always sees the other.
  Drawing.store(true);
  if (!Silenced.load()) {
    WriteToStandardError(line.data(), line.size());
    ShownWidth.store(width > cover ? width : cover);
  }
  Drawing.store(false);
}

// Blocks every signal on the calling thread while it lives, then puts the
// thread's mask back: a handler waits for a draw to end, so it must never
// run on a thread that draws, in the middle of it. A thread started
// meanwhile keeps the full mask. (On Windows a console handler runs on a
// thread of its own, and there is nothing to block.)
class SignalsBlocked {
 public:
  SignalsBlocked() {
#ifndef _WIN32
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &Old);
#endif
  }
  ~SignalsBlocked() {
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &Old, nullptr);
#endif
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
#ifndef _WIN32
  sigset_t Old;
#endif
};

// A report's draw, without a ticker, under StateLock.
void DrawFromReport() {
  const SteadyClock::time_point now = SteadyClock::now();
  if (now - Start < FirstDraw || now - LastDraw < TickPeriod) return;
  LastDraw = now;
  const std::string text = LineText(State, SecondsSince(Start));
  const SignalsBlocked blocked;
  Draw(text);
}

void Tick() {
  std::unique_lock<std::mutex> lock(StateLock);
  if (TickWait.wait_for(lock, FirstDraw, [] { return Stopping; })) return;
  for (;;) {
    const ProgressState state = State;
    lock.unlock();
    Draw(LineText(state, SecondsSince(Start)));
    lock.lock();
    if (TickWait.wait_for(lock, TickPeriod, [] { return Stopping; })) return;
  }
}
}  // namespace

void WriteToStandardError(const char* bytes, std::size_t size) {
  while (size > 0) {
    const auto wrote = NORREVIK_WRITE(ErrorFd, bytes, static_cast<unsigned>(size));
    if (wrote <= 0) return;
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

void StartProgress(bool quiet) {
  EndProgress();
  Start = SteadyClock::now();
  State = ProgressState{};
  if (quiet || !NORREVIK_ISATTY(ErrorFd)) return;
  Blanks[0] = '\r';
  for (std::size_t i = 1; i <= MaxWidth; ++i) Blanks[i] = ' ';
  Stopping = false;
  LastDraw = Start - TickPeriod;
  Silenced.store(false);
  // The ticker takes no signals: it starts with them all blocked.
  const SignalsBlocked blocked;
  try {
    if (RefuseThreadStart && RefuseThreadStart())
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "thread start refused");
    Ticker = std::thread(Tick);
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): the line is drawn when the
    // solve and the improvement report, which is less often.
    ReportsDraw.store(true);
  } catch (const std::bad_alloc&) {
    ReportsDraw.store(true);
  }
}

void ShowSolveProgress(int32_t pass, int64_t settled, int64_t total) {
  std::lock_guard<std::mutex> lock(StateLock);
  State.Improving = false;
  State.Pass = pass;
  State.Settled = settled;
  State.Total = total;
  if (ReportsDraw.load()) DrawFromReport();
}

void ShowImproveProgress(double elapsed, double length) {
  // The line shows the time of the whole run, not of this phase: its clock
  // never runs backward.
  static_cast<void>(elapsed);
  std::lock_guard<std::mutex> lock(StateLock);
  State.Improving = true;
  State.Length = length;
  if (ReportsDraw.load()) DrawFromReport();
}

void EndProgress() {
  if (Ticker.joinable()) {
    {
      std::lock_guard<std::mutex> lock(StateLock);
      Stopping = true;
    }
    TickWait.notify_all();
    Ticker.join();
  }
  ReportsDraw.store(false);
  Silenced.store(true);
  const std::size_t shown = ShownWidth.exchange(0);
  if (shown > 0) {
    WriteToStandardError(Blanks, shown + 1);
    WriteToStandardError("\r", 1);
  }
}

void EraseProgressFromSignal() {
  Silenced.store(true);
  // The ticker runs with signals blocked, so this never waits for itself.
  while (Drawing.load()) {
  }
  const std::size_t shown = ShownWidth.exchange(0);
  if (shown > 0) {
    WriteToStandardError(Blanks, shown + 1);
    WriteToStandardError("\r", 1);
  }
}
