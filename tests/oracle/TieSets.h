#pragma once
// Point sets whose distances tie by the hundred, made from the raw output
// of std::mt19937_64 (the same on every standard library) and exact binary
// fractions, so that a set, and a route hash over it, is the same on every
// platform.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "solver/Core.h"

namespace tiesets {

using Set = std::vector<std::pair<Extended, Extended>>;

// A number in [0, n) from the raw generator (n small: the bias is nil).
inline uint32_t Below(std::mt19937_64& rng, uint32_t n) { return static_cast<uint32_t>(rng() % n); }
inline Extended Unit(std::mt19937_64& rng) { return static_cast<Extended>(rng() >> 11) * 0x1p-53L; }

inline Set Uniform(std::mt19937_64& rng, int n) {
  Set s(n);
  for (auto& p : s) p = {Unit(rng), Unit(rng)};
  return s;
}

// A drilling board: groups of holes on a 1/512 pitch (rows, blocks), their
// corners on a 1/64 raster, so most distances recur many times.
inline Set Board(std::mt19937_64& rng, int n) {
  Set s;
  while (static_cast<int>(s.size()) < n) {
    const Extended cx = Below(rng, 56) / 64.0L, cy = Below(rng, 56) / 64.0L;
    const int cols = 1 + Below(rng, 6), rows = 1 + Below(rng, 3);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols && static_cast<int>(s.size()) < n; ++c)
        s.push_back({cx + c / 512.0L, cy + r / 512.0L});
  }
  return s;
}

// Whole grid points in a shuffled order.
inline Set Grid(std::mt19937_64& rng, int n) {
  int side = 1;
  while (side * side < n) ++side;
  std::vector<int> cells(side * side);
  for (int i = 0; i < side * side; ++i) cells[i] = i;
  for (int i = side * side - 1; i > 0; --i) std::swap(cells[i], cells[Below(rng, i + 1)]);
  Set s(n);
  for (int i = 0; i < n; ++i) s[i] = {(cells[i] % side) / 32.0L, (cells[i] / side) / 32.0L};
  return s;
}

// Lattice points on the circle of radius 1105 (x^2 + y^2 = 1105^2 has 500
// whole solutions), a random choice of them, scaled by 2^-12.
inline Set LatticeCircle(std::mt19937_64& rng, int n) {
  Set all;
  for (int64_t x = -1105; x <= 1105; ++x)
    for (int64_t y = -1105; y <= 1105; ++y)
      if (x * x + y * y == 1105 * 1105) all.push_back({(x + 1105) / 4096.0L, (y + 1105) / 4096.0L});
  for (size_t i = all.size() - 1; i > 0; --i)
    std::swap(all[i], all[Below(rng, static_cast<uint32_t>(i + 1))]);
  all.resize(std::min<size_t>(n, all.size()));
  return all;
}

// Points on a handful of spots.
inline Set SharedSpots(std::mt19937_64& rng, int n) {
  Set s(n);
  for (auto& p : s) {
    const uint32_t k = Below(rng, 9);
    p = {(k % 3) / 4.0L + 0.125L, (k / 3) / 4.0L + 0.125L};
  }
  return s;
}

// X and Y each one of ten values from 0 to 2.2e-308: many shared spots,
// and distances from 1e-400 to 1e-308 in one search.
inline Set MixedScale(std::mt19937_64& rng, int n) {
  static const Extended Values[] = {0.0L,    1e-320L, 4.9e-324L, 1e-310L, 2.2250738585072014e-308L,
                                    3e-322L, 1e-325L, 3e-324L,   2e-330L, 1e-400L};
  Set s(n);
  for (auto& p : s) p = {Values[Below(rng, 10)], Values[Below(rng, 10)]};
  return s;
}

}  // namespace tiesets
