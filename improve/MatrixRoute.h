#pragma once
// A first route for nodes known only by their distances (a .tsp file's
// explicit matrix): the hierarchical solver needs coordinates, this does not.
#include <cstdint>
#include <vector>

#include "improve/MatrixMetric.h"

// Greedy matching: every node's nearest neighbours give the candidate
// edges, taken shortest first while no node gets a third edge and no cycle
// closes early; the pieces left are then joined end to nearest end. A closed
// tour starts at `first`; an open path runs from `first` to `last` (the edge
// between them is taken first and dropped at the end, so that the path is a
// good tour without it). One pass over the matrix: a few ms for 1000
// nodes, 0.4 s for 15000.
std::vector<int32_t> MatrixGreedyRoute(const EdgeMatrix& matrix, bool closed, int32_t first, int32_t last);
