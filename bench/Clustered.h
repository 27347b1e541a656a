#pragma once
// The clustered family of the benchmark: real point sets are towns and
// empty land, not uniform noise, and the solver's bounds behave differently
// on them.
#include <cstdint>
#include <vector>

#include "solver/Unit1.h"

// n nodes around Gaussian clusters of varying size and spread, with a tenth
// spread uniformly; coordinates on the generator's grid of 0.000001 inside
// the picture margins, pixels set. The same n and seed give the same set.
std::vector<TNode> GenerateClustered(int32_t n, uint32_t seed);
