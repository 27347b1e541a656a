#pragma once
// Edge lengths given as a table (a .tsp file's EXPLICIT EDGE_WEIGHT_SECTION)
// instead of computed from coordinates. Only symmetric tables are kept, as
// their lower triangle without the diagonal: n(n-1)/2 entries of 32 bits.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The largest node count a table is taken for: 15000 nodes are 112,492,500
// entries, 450 MB; 20000 would be 800 MB, more than the machines the tool
// runs on can be expected to spare besides the solve.
constexpr int64_t MatrixNodesMost = 15000;

// The number of entries a table of n nodes keeps: n(n-1)/2.
constexpr uint64_t MatrixEntries(uint64_t n) { return n < 2 ? 0 : n * (n - 1) / 2; }

struct EdgeMatrix {
  int32_t Count = 0;             // nodes
  std::vector<int32_t> Weights;  // row i > j of the lower triangle at i(i-1)/2 + j

  // Where the edge i-j (i != j, either order) lies in Weights.
  static std::size_t Slot(int32_t i, int32_t j) {
    if (i < j) std::swap(i, j);
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(i - 1) / 2 + static_cast<std::size_t>(j);
  }
  // The length of the edge i-j; 0 from a node to itself.
  int32_t At(int32_t i, int32_t j) const { return i == j ? 0 : Weights[Slot(i, j)]; }
};

// The length of a route through the table's nodes, closed by the edge from
// the last back to the first when `closed`. Summed in 64 bits: exact.
int64_t MatrixRouteLength(const EdgeMatrix& matrix, const std::vector<int32_t>& route, bool closed);
