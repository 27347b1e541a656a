#pragma once
// The exact search's first upper bound: the length of a short complete
// path, found by local search before the search starts (Search.cpp says why
// it must be close).
#include <cstdint>

#include "solver/SearchScratch.h"

// Free nodes from which on the first upper bound's path gets kicks, and
// how many per free node.
constexpr int32_t KickFrom = 16;
constexpr int32_t KicksPerNode = 2;
// Free nodes from which on the path comes from an iterated local search
// instead: IterateRuns runs from the same start, each of
// IterateKicksPerNode kicks per free node within windows of KickWindow
// positions.
constexpr int32_t IterateFrom = 40;
constexpr int32_t IterateRuns = 3;
constexpr int32_t IterateKicksPerNode = 20;
constexpr int32_t KickWindow = 50;

// Scaled length of a nearest-neighbour path improved by 2-opt and or-opt,
// from local node 0 through every free node to the last.
double HeuristicLength(SearchScratch& s, int32_t last, int32_t stride);
