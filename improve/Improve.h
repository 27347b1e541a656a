#pragma once
// The route improver's public interface: ImproveRoute shortens a finished
// route by sequential 2-opt and 3-opt moves over candidate neighbours, then
// optionally by perturbations (an iterated local search); a long route is
// cut into stretches (by time, later into regions of the plane) that
// threads improve side by side. It reads Nodes at the route's indices and
// no other solver state.
#include <atomic>
#include <cstdint>
#include <vector>

#include "improve/Metric.h"

// How long and how the route is improved.
struct ImproveOptions {
  // The whole improvement's time, local search included; 0 with Kicks < 0:
  // local search to a local optimum only. With Kicks >= 0 the count decides
  // and a Seconds > 0 only cuts short a run that would pass it.
  double Seconds = 0;
  uint64_t Seed = 1;   // perturbations are drawn from this seed
  int64_t Kicks = -1;  // >= 0: stop after exactly this many perturbations (reproducible), else by time
  void (*Progress)(double elapsed, double length) = nullptr;  // optional, called at most ~10 times a second
  // The length that is shortened and compared. Euclidean is the nodes'
  // exact distance; the .tsp metrics take the coordinates as doubles, as
  // the file gave them.
  EdgeMetric Metric = EdgeMetric::Euclidean;
  // A closed tour: the edge from the last node back to the first counts and
  // may go; only the first node keeps its place (the output starts there).
  bool Closed = false;
  // Set, from a signal handler say, to stop at the next safe point with the
  // best route so far.
  const std::atomic<bool>* Stop = nullptr;
  // > 0: stop once the route is this short or shorter in Metric (a closed
  // tour's with its closing edge), as Stop would; a route that already is
  // comes back as it was. Checked where Stop is.
  double TargetLength = 0;
  // Threads (0: one per core). A long route is cut into stretches the
  // same way whatever the count, so a run by kicks gives the same route on
  // any number of threads; a shorter one is searched whole, by time on all
  // of them side by side, by kicks on one.
  int32_t Threads = 0;
  // Nodes a stretch of a long route holds; 0: the driver's own size. Tests
  // set it low to cut small routes.
  int32_t StretchNodes = 0;
  // Seconds cut only the perturbations: the first local search runs to its
  // end. The cut route sets it for its stretches, so that a deadline never
  // leaves one longer than the local search alone would.
  bool WholeLocalSearch = false;
  // The first local search tries Lin-Kernighan chains where the plain moves
  // find nothing. A later pass over a route the chains went over already
  // turns them off: there they find little and cost as much as at first.
  bool FirstChains = true;
};

// How a run ended: it did all it meant to, its time ran out, or Stop (or
// TargetLength) cut it.
enum class ImproveOutcome { Finished, TimeUp, Stopped };

// Shortens route (a permutation of node indices into Nodes[0..NodeCount)) with
// route.front() and route.back() fixed (only route.front() when Closed). The
// result is never longer than the input in the chosen metric; when the
// search finds nothing shorter, the input is kept as it was.
ImproveOutcome ImproveRoute(std::vector<int32_t>& route, const ImproveOptions& options);

// Perturbations for a run that sets neither a time nor a count: two for
// every five nodes, about level in wall time with a greedy + 2-opt + Or-opt
// yardstick on 10^6 points and shorter (bench/RESULTS.md has the figures).
int64_t DefaultKicks(int32_t nodeCount);
