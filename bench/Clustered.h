#pragma once
// The clustered family of the benchmark: real point sets are towns and
// empty land, not uniform noise, and the solver's bounds behave differently
// on them.
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Unit1.h"

// n nodes around Gaussian clusters of varying size and spread, with a tenth
// spread uniformly; coordinates on the generator's grid of 0.000001 inside
// the picture margins, pixels set. The same n and seed give the same set.
std::vector<TNode> GenerateClustered(int32_t n, uint32_t seed);

// A drilling board: n holes in groups (rows and blocks on a 1/2000 pitch,
// group corners on a 1/200 raster), so that distances tie by the thousand,
// as on a real board. The same n and seed give the same set.
std::vector<TNode> GenerateBoard(int32_t n, uint32_t seed);

// GenerateBoard(n, seed) as a TSPLIB EUC_2D file, coordinates scaled by
// 20000 so that the 1/2000 pitch is 10 units and every hole lies on an
// integer: the rounded metric then keeps the board's ties, and
// norrevik-route and scripts/check-tour read it like a real drilling
// board. False when the file cannot be written.
bool WriteBoardTsp(const std::string& path, int32_t n, uint32_t seed);

// n nodes whose X and Y are each one of ten values from 0 to 2.2e-308
// (1e-400, 1e-325, 4.9e-324, 1e-320, 1e-310, ...): many shared spots, and
// distances 10^12 and more apart in one search.
std::vector<TNode> GenerateMixedScale(int32_t n, uint32_t seed);
