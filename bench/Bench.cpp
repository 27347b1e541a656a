// norrevik-bench: the fast solver against the plain transcription on the
// same generated node sets. One case per process (--case) so that the peak
// resident size printed for a case belongs to that case alone; scripts/bench
// runs the cases one after another and collects the rows.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Generate.h"
#include "PlainSolver.h"
#include "Unit1.h"

namespace {

// How the plain solver takes part in a case.
enum class Plain { Run, Extrapolate, Skip };

struct Case {
  const char* id;
  int32_t n;
  int32_t k;
  uint32_t seed;
  Plain plain;
  double goalSeconds;  // fast wall time to stay under; 0 when the goal is a ratio
  double goalRatio;    // plain / fast to reach; 0 when the goal is a time
};

// The plain solver's cost grows about linearly in n for a fixed K, so its
// time for the large sets is scaled from the measured n = 10 000 run.
constexpr int32_t ReferenceN = 10000;

const Case FullCases[] = {
    {"10k-k13", 10000, 13, 1, Plain::Run, 0, 500},
    {"100k-k13", 100000, 13, 2, Plain::Extrapolate, 0, 0},
    {"1m-k13", 1000000, 13, 3, Plain::Extrapolate, 5, 0},
    {"10k-k20", 10000, 20, 1, Plain::Skip, 2, 0},
    {"10k-k25", 10000, 25, 1, Plain::Skip, 20, 0},
    // The largest K the plain solver finishes in seconds, checked bit for bit.
    {"45-k17", 45, 17, 4, Plain::Run, 0, 0},
};

// A few seconds in all; every case runs the plain solver.
const Case SmokeCases[] = {
    {"smoke-2k-k8", 2000, 8, 11, Plain::Run, 0, 0},
    {"smoke-500-k13", 500, 13, 12, Plain::Run, 0, 0},
    {"smoke-33-k14", 33, 14, 13, Plain::Run, 0, 0},
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// A route must visit every node once, from node 0 to node n - 1.
bool IsRoute(const inar& r, int32_t n) {
  if (static_cast<int32_t>(r.size()) != n) return false;
  if (n == 0) return true;
  std::vector<char> seen(n, 0);
  for (int32_t v : r) {
    if (v < 0 || v >= n || seen[v]) return false;
    seen[v] = 1;
  }
  return r.front() == 0 && r.back() == n - 1;
}

struct FastRun {
  double seconds;
  inar route;
  Extended total;
};

FastRun RunFastOnce(int32_t k, int32_t threads) {
  ResetSolverState();
  GroupCount = k;
  SolverThreads = threads;
  const auto t0 = std::chrono::steady_clock::now();
  SolveRoute();
  const auto t1 = std::chrono::steady_clock::now();
  return {Seconds(t1 - t0), Route, TotalDistance};
}

// A short solve is repeated and its median kept: the first run pays for
// page faults and thread start-up, and the machine is shared. Every repeat
// must give the same route.
FastRun RunFast(int32_t k, int32_t threads, bool& same) {
  FastRun first = RunFastOnce(k, threads);
  if (first.seconds >= 2) return first;
  std::vector<double> times{first.seconds};
  for (int r = 0; r < 4; ++r) {
    const FastRun again = RunFastOnce(k, threads);
    same = same && again.route == first.route && SameBits(again.total, first.total);
    times.push_back(again.seconds);
  }
  std::sort(times.begin(), times.end());
  first.seconds = times[times.size() / 2];
  return first;
}

std::string Fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// Times below 10 ms get more decimals so that the ratio stays readable.
std::string Time(double s) { return Fixed(s, s < 0.01 ? 4 : s < 10 ? 3 : 1); }

void PrintHeader() {
  std::printf("| case | n | K | seed | plain s | fast s (%d threads) | fast s (1 thread) | ratio | peak RSS MB | "
              "routes | goal |\n",
              SolverThreadCount());
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
}

// Runs one case and prints its row; false when the routes differ.
bool RunCase(const Case& c, double plainReference) {
  Nodes = GenerateNodeSet(c.n, c.seed);
  NodeCount = c.n;

  bool ok = true;
  const FastRun fast = RunFast(c.k, 0, ok);
  const FastRun single = RunFast(c.k, 1, ok);
  ok = ok && IsRoute(fast.route, c.n) && fast.route == single.route && SameBits(fast.total, single.total);
  if (!ok) std::fprintf(stderr, "%s: the fast solver's routes differ between runs or thread counts\n", c.id);

  std::string plainText = "not run", ratioText = "-", routes = "fast only";
  double plainSeconds = 0;
  if (c.plain == Plain::Run) {
    oracle::GroupCount = c.k;
    const auto t0 = std::chrono::steady_clock::now();
    oracle::SolveRoute();
    plainSeconds = Seconds(std::chrono::steady_clock::now() - t0);
    plainText = Time(plainSeconds);
    const bool same = oracle::Route == fast.route && SameBits(oracle::TotalDistance, fast.total);
    if (!same) std::fprintf(stderr, "%s: the fast route differs from the plain route\n", c.id);
    ok = ok && same;
    routes = same ? "identical" : "DIFFER";
  } else if (c.plain == Plain::Extrapolate && plainReference > 0) {
    plainSeconds = plainReference * c.n / ReferenceN;
    plainText = "~" + Time(plainSeconds) + " (extrapolated)";
  }
  if (plainSeconds > 0) ratioText = Fixed(plainSeconds / fast.seconds, 0);
  if (!ok && routes == "fast only") routes = "DIFFER";

  std::string goal = "-";
  if (c.goalRatio > 0 && c.plain == Plain::Run)
    goal = std::string(plainSeconds / fast.seconds >= c.goalRatio ? "met" : "MISSED") + " (ratio >= " +
           Fixed(c.goalRatio, 0) + ")";
  if (c.goalSeconds > 0)
    goal = std::string(fast.seconds < c.goalSeconds ? "met" : "MISSED") + " (< " + Fixed(c.goalSeconds, 0) + " s)";

  std::printf("| %s | %d | %d | %u | %s | %s | %s | %s | %s | %s | %s |\n", c.id, c.n, c.k, c.seed,
              plainText.c_str(), Time(fast.seconds).c_str(), Time(single.seconds).c_str(), ratioText.c_str(),
              Fixed(PeakMegabytes(), 1).c_str(), routes.c_str(), goal.c_str());
  std::fflush(stdout);
  return ok;
}

const Case* FindCase(const std::string& id) {
  for (const Case& c : FullCases)
    if (id == c.id) return &c;
  for (const Case& c : SmokeCases)
    if (id == c.id) return &c;
  return nullptr;
}

int Usage() {
  std::fprintf(stderr,
               "usage: norrevik-bench --header | --list | --smoke-list | --smoke\n"
               "       norrevik-bench --case ID [--plain-reference SECONDS]\n"
               "       norrevik-bench --custom N K SEED [--no-plain]\n"
               "  --plain-reference: plain seconds measured at n = %d with the same K, scaled\n"
               "  by n for the cases whose plain run is extrapolated.\n",
               ReferenceN);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--header") {
    PrintHeader();
    return 0;
  }
  if (args.size() == 1 && (args[0] == "--list" || args[0] == "--smoke-list")) {
    if (args[0] == "--list")
      for (const Case& c : FullCases) std::printf("%s\n", c.id);
    else
      for (const Case& c : SmokeCases) std::printf("%s\n", c.id);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--smoke") {
    PrintHeader();
    bool ok = true;
    for (const Case& c : SmokeCases) ok = RunCase(c, 0) && ok;
    return ok ? 0 : 1;
  }
  if ((args.size() == 2 || args.size() == 4) && args[0] == "--case") {
    const Case* c = FindCase(args[1]);
    if (!c) {
      std::fprintf(stderr, "unknown case %s\n", args[1].c_str());
      return 2;
    }
    double reference = 0;
    if (args.size() == 4) {
      if (args[2] != "--plain-reference") return Usage();
      char* end = nullptr;
      reference = std::strtod(args[3].c_str(), &end);
      if (end == args[3].c_str() || *end != '\0' || !(reference > 0)) return Usage();
    }
    return RunCase(*c, reference) ? 0 : 1;
  }
  if ((args.size() == 4 || (args.size() == 5 && args[4] == "--no-plain")) && args[0] == "--custom") {
    const long n = std::strtol(args[1].c_str(), nullptr, 10), k = std::strtol(args[2].c_str(), nullptr, 10);
    const unsigned long seed = std::strtoul(args[3].c_str(), nullptr, 10);
    if (n < 0 || n > 100000000 || k < 3 || k > 64) return Usage();
    const Case c{"custom", static_cast<int32_t>(n), static_cast<int32_t>(k), static_cast<uint32_t>(seed),
                 args.size() == 5 ? Plain::Skip : Plain::Run, 0, 0};
    PrintHeader();
    return RunCase(c, 0) ? 0 : 1;
  }
  return Usage();
}
