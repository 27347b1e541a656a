#pragma once
// The improver for nodes known only by their distances (a .tsp file's
// EXPLICIT matrix): 2-opt and Or-opt moves over each node's nearest in the
// matrix, then perturbations (segment swaps near a random place), each kept
// when the route is no longer. The coordinate improver (ImproveRoute) needs
// the nodes' places for its candidates; this one reads the matrix alone.
#include <cstdint>
#include <vector>

#include "improve/Improve.h"
#include "improve/MatrixMetric.h"

// Shortens route (a permutation of 0 .. matrix.Count-1) in the matrix's
// lengths, with route.front() and route.back() fixed (only route.front()
// when options.Closed). Reads Seconds, Kicks, Seed, Closed, Progress, Stop
// and TargetLength of options as ImproveRoute does; Kicks < 0 with Seconds
// 0 is the local search alone. Never longer than the input.
ImproveOutcome ImproveMatrixRoute(std::vector<int32_t>& route, const EdgeMatrix& matrix,
                                  const ImproveOptions& options);

// Perturbations for a run that sets neither a time nor a count: two for
// every node. Each costs a copy of the route and a short local search, a
// few hundred microseconds at 1000 nodes; DefaultKicks's two for every five
// nodes left the first 1000 cities of usa13509 between 1.56 and 1.69
// million over five seeds, two a node between 1.516 and 1.556 (0.25 s).
int64_t MatrixDefaultKicks(int32_t nodeCount);
