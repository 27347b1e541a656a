/*
 * Runs one case's workload in the current process and prints its figures as a single line. The
 * solver works on globals, so the nodes are put in place first, the solver is then run, and route
 * and length are read back from the globals afterwards. Generating the nodes and hashing the
 * results stay outside the timed stretch. The line is printed last, so a run that throws leaves
 * only a message on stderr and the status 1.
 */
#include "bench/Measure.h"

#include <sys/resource.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>

#include "nodes/NodeFile.h"
#include "bench/Peer.h"
#include "tests/oracle/PlainSolver.h"
#ifdef NORREVIK_BENCH_IMPROVE
#include "improve/Improve.h"
#endif

namespace {

// Wall and user (all threads) time of a stretch, and the peak RSS so far.
class Stopwatch {
 public:
  // Timing starts at construction, so a Stopwatch is declared right before the work it measures.
  // The steady clock is not moved by changes to the system time.
  Stopwatch() : Wall0(std::chrono::steady_clock::now()), User0(UserSeconds()) {}
  double Wall() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall0).count();
  }
  // The threads' times add up, so four threads busy for 2 s give about 8 s here against 2 s of
  // wall time.
  double User() const { return UserSeconds() - User0; }
  static double UserSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6;
  }
  // A high-water mark of the whole process that never falls: it includes building the node set,
  // and any larger work done before the call.
  static long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;  // kilobytes on Linux
  }

 private:
  std::chrono::steady_clock::time_point Wall0;
  double User0;
};

void Report(double wall, double user, long peakKb, const char* extra) {
  std::printf("wall=%.6f user=%.6f rss_kb=%ld %s\n", wall, user, peakKb, extra);
}

void UseNodes(std::vector<TNode> nodes) {
  // The count is taken from Nodes after the move, as the parameter no longer holds the nodes; both
  // globals must change together.
  Nodes = std::move(nodes);
  NodeCount = static_cast<int32_t>(Nodes.size());
}

void Solve(int32_t k, int threads) {
  // The reset comes first so that it cannot undo the group and thread counts set below. The nodes
  // must already be in place through UseNodes.
  ResetSolverState();
  GroupCount = k;
  SolverThreads = threads;
  SolveRoute();
}

// The case's own workload (save, load, peer, solve or solve and improve),
// timed, and its line printed.
int MeasureCase(const Case& c, int threads, bool withBaseLength) {
  char extra[512];
  if (c.What == Kind::Save) {
    const std::vector<TNode> nodes = CaseNodes(c);
    const Stopwatch w;
    WriteNodeFile(SaveFile(), nodes, static_cast<int32_t>(nodes.size()));
    // Both times are read before NodesHash walks the nodes, which is not part of saving.
    const double wall = w.Wall(), user = w.User();
    std::snprintf(extra, sizeof extra, "nodes=%016" PRIx64, NodesHash(nodes));
    Report(wall, user, Stopwatch::PeakKb(), extra);
    return 0;
  }
  if (c.What == Kind::Load) {
    // Needs the file of an earlier save run; the nodes= hash can be compared with the one that run
    // printed.
    const Stopwatch w;
    const std::vector<TNode> nodes = ReadNodeFile(SaveFile());
    const double wall = w.Wall(), user = w.User();
    const long peak = Stopwatch::PeakKb();
    std::snprintf(extra, sizeof extra, "nodes=%016" PRIx64 " count=%zu", NodesHash(nodes), nodes.size());
    Report(wall, user, peak, extra);
    return 0;
  }

  UseNodes(CaseNodes(c));
  const int32_t n = NodeCount;
  if (c.What == Kind::Peer) {
    // Copying the coordinates into doubles counts towards the peer's time, as its input needs that
    // form.
    const Stopwatch w;
    std::vector<double> x(n), y(n);
    for (int32_t i = 0; i < n; ++i)
      x[i] = static_cast<double>(Nodes[i].X), y[i] = static_cast<double>(Nodes[i].Y);
    const inar route = PeerRoute(x, y);
    const double wall = w.Wall(), user = w.User();
    const long peak = Stopwatch::PeakKb();
    // Measured on the original nodes by the same function as an improved route, not with the
    // peer's own double distances.
    const Extended length = RouteLength(route);
    int len = std::snprintf(extra, sizeof extra, "length=%.21Lg valid=%d", length, IsRoute(route, n) ? 1 : 0);
    if (withBaseLength) {
      Solve(c.K, threads);
      // len is where the first text ended, so this overwrites its terminating null. The solve must
      // come after the peak was read, or its memory would be counted as the peer's.
      std::snprintf(extra + len, sizeof extra - len, " base_length=%.21Lg", TotalDistance);
    }
    Report(wall, user, peak, extra);
    return 0;
  }

  const Stopwatch w;
  Solve(c.K, threads);
  // A split time: the same watch runs on through the improver, so an improve row's wall time
  // includes the solve.
  const double solveWall = w.Wall();
  if (c.What == Kind::Solve) {
    const double wall = solveWall, user = w.User();
    const long peak = Stopwatch::PeakKb();
    // 21 significant digits are enough to carry an 80-bit extended value through text without
    // loss.
    std::snprintf(extra, sizeof extra, "length=%.21Lg hash=%016" PRIx64 " valid=%d", TotalDistance,
                  RouteHash(Route, TotalDistance), IsRoute(Route, n) ? 1 : 0);
    Report(wall, user, peak, extra);
    return 0;
  }

  // Improve: the hierarchical route, then the improver on it.
  const Extended baseLength = TotalDistance;
#ifdef NORREVIK_BENCH_IMPROVE
  // As norrevik-route does it: --improve=SECONDS perturbs for that long,
  // a bare --improve the default number of times.
  ImproveOptions options;
  options.Seed = 1;
  options.Threads = threads;
  // Only one of the two limits is set; the other keeps the default of ImproveOptions.
  if (c.ImproveSeconds > 0)
    options.Seconds = c.ImproveSeconds;
  else
    options.Kicks = DefaultKicks(n);
  ImproveRoute(Route, options);
  const char* improver = "yes";
#else
  // Without the improver the row is still printed, but describes the unimproved route; this field
  // tells the two apart.
  const char* improver = "absent";
#endif
  const double wall = w.Wall(), user = w.User();
  const long peak = Stopwatch::PeakKb();
  // TotalDistance is the figure of the solve, so the route is measured again after the improver
  // has changed it.
  const Extended length = RouteLength(Route);
  std::snprintf(extra, sizeof extra,
                "length=%.21Lg base_length=%.21Lg solve_wall=%.6f improve=%s hash=%016" PRIx64 " valid=%d",
                length, baseLength, solveWall, improver, RouteHash(Route, length), IsRoute(Route, n) ? 1 : 0);
  Report(wall, user, peak, extra);
  return 0;
}

}  // namespace

bool HaveImprove() {
#ifdef NORREVIK_BENCH_IMPROVE
  return true;
#else
  return false;
#endif
}

int MeasureRun(const Case& c, int threads, bool withBaseLength) {
  try {
    return MeasureCase(c, threads, withBaseLength);
  } catch (const std::exception& e) {
    // Covers node files that cannot be read as well as errors of the solver, as long as they
    // derive from std::exception.
    std::fprintf(stderr, "%s: %s\n", c.Id, e.what());
    return 1;
  }
}

int MeasurePlain(const Case& c) {
  try {
    UseNodes(CaseNodes(c));
    // The plain solver has its own group count, route and length in its namespace; setting the
    // fast solver's GroupCount would not reach it.
    oracle::GroupCount = c.K;
    const Stopwatch w;
    oracle::SolveRoute();
    const double wall = w.Wall(), user = w.User();
    char extra[256];
    // The hash is formed as in a solve row, so equal values mean that both solvers found the same
    // route and length.
    std::snprintf(extra, sizeof extra, "length=%.21Lg hash=%016" PRIx64, oracle::TotalDistance,
                  RouteHash(oracle::Route, oracle::TotalDistance));
    Report(wall, user, Stopwatch::PeakKb(), extra);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", c.Id, e.what());
    return 1;
  }
}
