#pragma once
// Shortening a finished route: 2-opt and Or-opt moves over nearest-neighbour
// candidates, then optionally an iterated local search. Works on the node
// set of the solver module (Nodes, NodeCount) and on no other solver state.
#include <cstdint>
#include <vector>

// How long and how the route is improved.
struct ImproveOptions {
  double Seconds = 0;  // 0: local search to a local optimum only; > 0: then perturb for this long
  uint64_t Seed = 1;   // perturbations are drawn from this seed
  int64_t Kicks = -1;  // >= 0: stop after exactly this many perturbations (reproducible), else by time
  void (*Progress)(double Elapsed, double Length) = nullptr;  // optional, called at most ~10 times a second
};

// Shortens route (a permutation of node indices into Nodes[0..NodeCount)) with
// route.front() and route.back() fixed. The result is never longer than the
// input by the exact measure (the sum of Distance over the route); when the
// search finds nothing shorter, the input is kept as it was.
void ImproveRoute(std::vector<int32_t>& route, const ImproveOptions& options);

// Perturbations for a run that sets neither a time nor a count: one per node
// up to 28571 nodes, then 20000 plus three per ten nodes. Measured on two
// real sets and on uniform sets of 10^4 to 10^6 points, that many end
// shorter than a greedy route improved by 2-opt and Or-opt (the local search
// alone ends 2-4% longer than that).
int64_t DefaultKicks(int32_t nodeCount);
