#pragma once
// The improver's random numbers: splitmix64, small, fast and the same on
// every build, so that a seeded run repeats exactly. The perturbations draw
// from it, and the driver mixes each stretch's seed with it.
#include <cstdint>

// splitmix64's output for the state z: z advanced by one step, then mixed.
inline uint64_t SplitMix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The next number of the stream whose state is s; s moves one step on.
inline uint64_t NextRandom(uint64_t& s) {
  const uint64_t z = s;
  s += 0x9E3779B97F4A7C15ull;
  return SplitMix(z);
}
