// norrevik-bench: the solver's benchmark. scripts/bench drives it:
//   --table [--runs R] [--timeout S] [--no-plain] [--no-single] ROW...   the rows, each run
//       in a fresh process of this program (--run, --plain) so that the
//       peak resident size printed for a row belongs to that row alone
//   --write-board N SEED FILE   the drilling board of GenerateBoard as a .tsp
//       (scripts/bench --closed-board runs norrevik-route on it)
//   --smoke   a few small sets, fast solver against the plain one in-process,
//             in seconds; exits 1 when a route differs
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Cases.h"
#include "bench/Clustered.h"
#include "bench/Measure.h"
#include "bench/Peer.h"
#include "tests/oracle/PlainSolver.h"
#include "bench/Table.h"

namespace {

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

double SolveSeconds(int32_t k, int threads) {
  ResetSolverState();
  GroupCount = k;
  SolverThreads = threads;
  const auto t0 = std::chrono::steady_clock::now();
  SolveRoute();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Fast with 2 threads and with 1 against plain, all in this process.
bool SmokeCase(const Case& c) {
  Nodes = CaseNodes(c);
  NodeCount = c.N;
  const double two = SolveSeconds(c.K, 2);
  const inar route = Route;
  const Extended total = TotalDistance;
  const double one = SolveSeconds(c.K, 1);
  bool same = IsRoute(route, c.N) && Route == route && SameBits(TotalDistance, total);
  oracle::GroupCount = c.K;
  const auto t0 = std::chrono::steady_clock::now();
  oracle::SolveRoute();
  const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  same = same && oracle::Route == route && SameBits(oracle::TotalDistance, total);
  std::printf("| %s | %d | %d | %.4f | %.4f | %.3f | %s |\n", c.Id, c.N, c.K, two, one, plain,
              same ? "identical" : "DIFFER");
  if (!same) std::fprintf(stderr, "%s: the fast route differs from the plain route\n", c.Id);
  return same;
}

// The peer must give a route on the shapes that trip segment moves: tiny
// sets, repeated points, a line, and a clustered set (where it must also
// beat the hierarchical route, or it is no yardstick).
bool SmokePeer() {
  bool ok = true;
  for (int n = 1; n <= 40; ++n)
    for (int shape = 0; shape < 3; ++shape) {
      std::vector<double> x(n), y(n);
      for (int i = 0; i < n; ++i) {
        x[i] = shape == 0 ? (i * 7919 % 101) / 101.0 : shape == 1 ? (i % 3) * 0.25 : i * 0.01;
        y[i] = shape == 0 ? (i * 104729 % 103) / 103.0 : shape == 1 ? (i % 2) * 0.5 : 0.3;
      }
      if (!IsRoute(PeerRoute(x, y), n)) {
        std::fprintf(stderr, "peer: no route for n = %d, shape %d\n", n, shape);
        ok = false;
      }
    }
  const Case* c = FindCase("smoke-clu1500-k9");
  Nodes = CaseNodes(*c);
  NodeCount = c->N;
  std::vector<double> x(c->N), y(c->N);
  for (int32_t i = 0; i < c->N; ++i)
    x[i] = static_cast<double>(Nodes[i].X), y[i] = static_cast<double>(Nodes[i].Y);
  const inar route = PeerRoute(x, y);
  SolveSeconds(13, 2);
  const bool shorter = IsRoute(route, c->N) && RouteLength(route) < TotalDistance;
  std::printf("peer on %s: %s, %.4Lf against the K = 13 route's %.4Lf\n", c->Id,
              shorter ? "a route" : "NO SHORTER ROUTE", RouteLength(route), TotalDistance);
  return ok && shorter;
}

int Usage() {
  std::fprintf(stderr,
               "usage: norrevik-bench [--data DIR] [--scratch DIR] COMMAND\n"
               "  --list                  the rows of the full table, in order\n"
               "  --list-quality [--quick]   the rows of the improver's time-to-quality table\n"
               "  --table [--runs R] [--timeout S] [--no-plain] [--no-single] ROW...\n"
               "  --smoke                 small sets against the plain solver, in seconds\n"
               "  --run ROW --threads T [--base-length]   one measured run (key=value line)\n"
               "  --plain ROW             one run of the plain solver (key=value line)\n"
               "  --write-board N SEED FILE   a drilling board as a TSPLIB EUC_2D file\n");
  return 2;
}

bool Int(const std::string& text, int min, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 0 || v < min || v > 100000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  while (args.size() >= 2 && (args[0] == "--data" || args[0] == "--scratch")) {
    (args[0] == "--data" ? DataDir : ScratchDir) = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  const std::string command = args[0];
  if (command == "--list" && args.size() == 1) {
    for (const Case& c : FullCases()) std::printf("%s\n", c.Id);
    return 0;
  }
  if (command == "--list-quality" && (args.size() == 1 || (args.size() == 2 && args[1] == "--quick"))) {
    for (const Case* c : QualityCases(args.size() == 2)) std::printf("%s\n", c->Id);
    return 0;
  }
  if (command == "--smoke" && args.size() == 1) {
    std::printf("| case | n | K | fast s, 2 threads | fast s, 1 thread | plain s | routes |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|\n");
    bool ok = true;
    for (const Case& c : SmokeCases()) ok = SmokeCase(c) && ok;
    ok = SmokePeer() && ok;
    return ok ? 0 : 1;
  }
  if (command == "--run" && (args.size() == 4 || args.size() == 5) && args[2] == "--threads") {
    const Case* c = FindCase(args[1]);
    int threads = 0;
    if (!c || !Int(args[3], 1, threads) || (args.size() == 5 && args[4] != "--base-length")) return Usage();
    return MeasureRun(*c, threads, args.size() == 5);
  }
  if (command == "--write-board" && args.size() == 4) {
    int n = 0, seed = 0;
    if (!Int(args[1], 1, n) || !Int(args[2], 0, seed)) return Usage();
    if (WriteBoardTsp(args[3], n, static_cast<uint32_t>(seed))) return 0;
    std::fprintf(stderr, "norrevik-bench: cannot write %s\n", args[3].c_str());
    return 1;
  }
  if (command == "--plain" && args.size() == 2) {
    const Case* c = FindCase(args[1]);
    return c ? MeasurePlain(*c) : Usage();
  }
  if (command == "--table") {
    TableOptions o;
    std::vector<std::string> rows;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--runs" && i + 1 < args.size()) {
        if (!Int(args[++i], 1, o.Runs)) return Usage();
      } else if (args[i] == "--timeout" && i + 1 < args.size()) {
        if (!Int(args[++i], 1, o.Timeout)) return Usage();
      } else if (args[i] == "--no-plain") {
        o.Plain = false;
      } else if (args[i] == "--no-single") {
        o.Single = false;
      } else {
        rows.push_back(args[i]);
      }
    }
    if (rows.empty()) return Usage();
    std::printf("improver: %s\n",
                HaveImprove() ? "built in" : "not in this build (improve rows show the K = 13 route)");
    return RunTable(rows, o) ? 0 : 1;
  }
  return Usage();
}
