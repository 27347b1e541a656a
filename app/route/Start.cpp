#include "app/route/Start.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/route/Input.h"
#include "app/route/Lengths.h"
#include "app/route/Progress.h"
#include "app/route/TestPause.h"
#include "improve/MatrixRoute.h"
#include "solver/Clock.h"
#include "solver/Settings.h"
#include "solver/Unit1.h"

namespace {

// The node a closed tour's path should end at: the start's nearest (the
// lowest index of equals). The solve keeps the file's first and last
// nodes as the path's ends; closed across the map, such a path keeps a long
// edge that no local move takes out (on usa13509 the last point lies 2.4% of
// the best tour's length from the first).
int32_t ClosingPartner(int32_t start) {
  int32_t best = start == NodeCount - 1 ? 0 : NodeCount - 1;
  Extended least = ExtInfinity;
  for (int32_t j = 0; j < NodeCount; ++j) {
    if (j == start) continue;
    const Extended d = Distance(start, j);
    if (d < least) {
      least = d;
      best = j;
    }
  }
  return best;
}

// Solves the loaded nodes with K groups; false when the solve ran out of
// memory (SolveError says so). The solver's path runs from the first node
// to the last, so the nodes are put in the order that makes the chosen
// ends first and last (a closed tour's: the start and its nearest), and
// Route is given back in the file's numbers.
bool SolveLoaded(const RouteOptions& options, const RouteEnds& ends, double& solveSeconds) {
  SolverSettings settings = CurrentSolverSettings();
  settings.Groups = options.K;
  settings.Threads = options.Threads;
  settings.CounterFrequency = SteadyCounterFrequency;  // the tool keeps the portable counter
  const int32_t last = NodeCount - 1;
  std::vector<int32_t> order(static_cast<std::size_t>(NodeCount));
  for (int32_t i = 0; i < NodeCount; ++i) order[i] = i;
  const auto placeAt = [&order](int32_t node, int32_t place) {
    std::swap(*std::find(order.begin(), order.end(), node), order[place]);
  };
  if (NodeCount > 1) {
    const bool tour = ends.Closed || ends.FreeEnd;
    const int32_t end = tour ? (NodeCount > 2       ? ClosingPartner(ends.From)
                                : ends.From == last ? 0
                                                    : last)
                             : ends.To;
    placeAt(ends.From, 0);
    placeAt(end, last);
  }
  bool moved = false;
  for (int32_t i = 0; i < NodeCount && !moved; ++i) moved = order[i] != i;
  std::vector<TNode> original;
  if (moved) {
    original = Nodes;
    for (int32_t i = 0; i < NodeCount; ++i) Nodes[i] = original[order[i]];
  }
  // Called on this thread between passes, never from the solver's helpers.
  settings.Hooks.ReportProgress = [](int32_t pass, int64_t settled, int64_t total) {
    TestPause("solve", "between two passes of the solve");
    ShowSolveProgress(pass, settled, total);
  };
  ApplySolverSettings(settings);
  SolveThread();
  settings.Hooks.ReportProgress = nullptr;
  ApplySolverSettings(settings);
  if (moved) {
    Nodes = std::move(original);
    for (int32_t& id : Route) id = order[id];
  }
  solveSeconds = static_cast<double>(StopCount - StartCount) / static_cast<double>(CounterFrequency);
  return !SolveError;
}

}  // namespace

RouteEnds EndsFromOptions(const RouteOptions& options) {
  RouteEnds ends;
  ends.From = options.From > 0 ? static_cast<int32_t>(options.From - 1) : 0;
  ends.To = options.To > 0 ? static_cast<int32_t>(options.To - 1) : NodeCount - 1;
  ends.Closed = options.Closed;
  ends.FreeEnd = options.FreeEnd;
  return ends;
}

const char* RouteKindText(const RouteEnds& ends) {
  return ends.Closed ? "closed tour" : ends.FreeEnd ? "open path with free end" : "open path with fixed ends";
}

bool MakeStartRoute(const RouteOptions& options, const RouteEnds& ends, RunSummary& summary,
                    double& solveSeconds) {
  // A free end is made from a closed tour from the start, cut at the end.
  const bool asTour = ends.Closed || ends.FreeEnd;
  if (options.InitialTourPath.empty() && RouteMatrix) {
    const SteadyClock::time_point greedyStart = SteadyClock::now();
    Route = MatrixGreedyRoute(*RouteMatrix, asTour, ends.From, asTour ? ends.From : ends.To);
    summary.Start = "greedy";
    summary.StartSeconds = SecondsSince(greedyStart);
  } else if (options.InitialTourPath.empty()) {
    if (!SolveLoaded(options, ends, solveSeconds)) return false;
    summary.Start = "solver";
    summary.K = options.K;
    summary.StartSeconds = solveSeconds;
  } else {
    summary.Start = "initial tour";
  }
  return true;
}

void CutRouteToFreeEnd(const RouteEnds& ends, EdgeMetric metric) {
  if (!ends.FreeEnd) return;
  const auto edge = [metric](int32_t a, int32_t b) { return EdgeIn(metric, a, b); };
  CutToFreeEnd(Route, edge);
}
