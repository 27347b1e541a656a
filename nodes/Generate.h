#pragma once
// Random node sets: nodes spread uniformly with a 6-pixel margin, on a grid
// of 0.000001, drawn from a seeded generator so a seed repeats its set.
#include <cstdint>
#include <vector>

#include "solver/Core.h"

// The UTC time of day in milliseconds, 0 .. 86399999: the seed of a Generate.
uint32_t ClockSeed();

// The coordinate of a draw in [0, 1): (6 / W + Draw * (W - 12) / W), rounded
// half up to six decimals, every step in extended precision.
Extended CoordinateFromDraw(Extended draw);

// SplitMix64: 64-bit state, a uniform draw in [0, 1) with 64 bits of
// resolution. A plain value type; copies draw the same sequence.
class NodeRandom {
 public:
  explicit NodeRandom(uint32_t seed) : State(seed) {}
  uint64_t NextBits();
  Extended Next();  // NextBits() * 2^-64, exact in extended

 private:
  uint64_t State;
};

// Quantity nodes from Seed: for each node X, then Y, from the next two
// draws; PX and PY set. Quantity must not be negative (the Generate command
// refuses any quantity below 1); one that memory cannot hold raises
// "Out of memory".
std::vector<TNode> GenerateNodeSet(int32_t quantity, uint32_t seed);
