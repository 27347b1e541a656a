#include "improve/MatrixRoute.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

// Candidate edges: each node's nearest this many, which hold nearly every
// edge of a good tour.
constexpr int32_t Nearest = 10;

struct Edge {
  int32_t Length, A, B;
  bool operator<(const Edge& other) const {
    return Length != other.Length ? Length < other.Length : A != other.A ? A < other.A : B < other.B;
  }
  bool operator==(const Edge& other) const { return A == other.A && B == other.B; }
};

int32_t Root(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

std::vector<int32_t> MatrixGreedyRoute(const EdgeMatrix& matrix, bool closed, int32_t first, int32_t last) {
  const int32_t n = matrix.Count;
  if (n <= 2) {
    std::vector<int32_t> route(static_cast<std::size_t>(n));
    std::iota(route.begin(), route.end(), 0);
    if (n == 2 && first == 1) std::swap(route[0], route[1]);
    return route;
  }
  // Each node's nearest, in one pass over the triangle in memory order: an
  // entry is a candidate for both its row's node and its column's.
  const int32_t near = std::min(Nearest, n - 1);
  std::vector<int64_t> nearLength(static_cast<std::size_t>(n) * near, INT64_MAX);
  std::vector<int32_t> nearNode(static_cast<std::size_t>(n) * near, -1);
  const auto consider = [&](int32_t node, int32_t length, int32_t other) {
    int64_t* lengths = &nearLength[static_cast<std::size_t>(node) * near];
    if (length >= lengths[near - 1]) return;
    int32_t* nodes = &nearNode[static_cast<std::size_t>(node) * near];
    int32_t k = near - 1;
    for (; k > 0 && lengths[k - 1] > length; --k) {
      lengths[k] = lengths[k - 1];
      nodes[k] = nodes[k - 1];
    }
    lengths[k] = length;
    nodes[k] = other;
  };
  for (int32_t i = 1; i < n; ++i) {
    const int32_t* row = &matrix.Weights[EdgeMatrix::Slot(i, 0)];
    for (int32_t j = 0; j < i; ++j) {
      consider(i, row[j], j);
      consider(j, row[j], i);
    }
  }
  std::vector<Edge> edges;
  edges.reserve(nearNode.size());
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < near; ++k) {
      const int32_t j = nearNode[static_cast<std::size_t>(i) * near + k];
      edges.push_back(Edge{static_cast<int32_t>(nearLength[static_cast<std::size_t>(i) * near + k]),
                           std::min(i, j), std::max(i, j)});
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // Two neighbours a node at most; -1 where there is none yet.
  std::vector<int32_t> link(2 * static_cast<std::size_t>(n), -1), parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  const auto degree = [&](int32_t i) { return (link[2 * i] >= 0) + (link[2 * i + 1] >= 0); };
  const auto join = [&](int32_t a, int32_t b) {
    link[2 * a + (link[2 * a] >= 0)] = b;
    link[2 * b + (link[2 * b] >= 0)] = a;
    parent[Root(parent, a)] = Root(parent, b);
  };
  if (!closed) join(first, last);
  for (const Edge& e : edges)
    if (degree(e.A) < 2 && degree(e.B) < 2 && Root(parent, e.A) != Root(parent, e.B)) join(e.A, e.B);

  // The pieces, end to nearest free end, into one cycle.
  std::vector<bool> placed(static_cast<std::size_t>(n), false);
  std::vector<int32_t> ends;  // the nodes with fewer than two neighbours
  for (int32_t i = 0; i < n; ++i)
    if (degree(i) < 2) ends.push_back(i);
  std::vector<int32_t> cycle;
  cycle.reserve(static_cast<std::size_t>(n));
  int32_t at = ends.empty() ? first : ends.front();  // no ends: the matching is one path already closed
  for (;;) {
    // Along the piece from `at` to its other end.
    for (int32_t previous = -1, node = at; node >= 0;) {
      placed[node] = true;
      cycle.push_back(node);
      const int32_t next = link[2 * node] != previous ? link[2 * node] : link[2 * node + 1];
      previous = node;
      node = next >= 0 && !placed[next] ? next : -1;
    }
    const int32_t tail = cycle.back();
    int32_t best = -1;
    for (const int32_t end : ends)
      if (!placed[end] && (best < 0 || matrix.At(tail, end) < matrix.At(tail, best))) best = end;
    if (best < 0) break;
    at = best;
  }
  // From `first`, away from `last` when the path must end there.
  const std::size_t from =
      static_cast<std::size_t>(std::find(cycle.begin(), cycle.end(), first) - cycle.begin());
  std::rotate(cycle.begin(), cycle.begin() + static_cast<std::ptrdiff_t>(from), cycle.end());
  if (!closed && cycle[1] == last) std::reverse(cycle.begin() + 1, cycle.end());
  return cycle;
}
