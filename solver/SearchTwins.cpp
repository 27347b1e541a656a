// Twins of the exact search.
//
// Nodes on the same spot (equal X and Y bits) are twins at once. Nodes on
// different spots are twins when, as extended values, their distances to
// every other node of the search are bitwise equal and every crossing test
// the search can make gives the same answer with the two exchanged. That
// happens where coordinates mix scales: (0, 0) and (1e-400, 0) lie at the
// same extended distance from every node 1e-320 or more away, and a search
// over such nodes otherwise tries every order of them. The checks cost
// little where there are no twins: two rows of distances differ at once.
#include "solver/SearchTwins.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool SameSpot(const TNode& a, const TNode& b) {
  return std::memcmp(&a.X, &b.X, 10) == 0 && std::memcmp(&a.Y, &b.Y, 10) == 0;
}

bool SameDistances(const SearchScratch& s, int32_t a, int32_t b, int32_t stride) {
  const Extended* ra = &s.D[static_cast<size_t>(a) * stride];
  const Extended* rb = &s.D[static_cast<size_t>(b) * stride];
  for (int32_t x = 0; x < stride; ++x)
    if (x != a && x != b && std::memcmp(&ra[x], &rb[x], 10) != 0) return false;
  return true;
}

// The search tests a new edge from a placed node (local 0..Free, or the
// one before) to a free node against the edges of its partial path: the
// fixed edges of path[0..depth0] and edges between local nodes 0..Free.
// The last node is never an end of a tested edge. Every test that involves
// a or b is compared with its exchanged form; the others do not change.
bool SameCrossings(const SearchScratch& s, const inar& path, int32_t depth0, int32_t a, int32_t b) {
  const int32_t na = s.Node[a], nb = s.Node[b];
  const auto swapped = [&](int32_t v) { return v == na ? nb : v == nb ? na : v; };
  const int32_t n = s.Free + 1;  // local 0..Free
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (int32_t j = 0; j < depth0; ++j) edges.push_back({path[j], path[j + 1]});
  for (int32_t p = 0; p < n; ++p)
    for (int32_t q = 0; q < n; ++q)
      if (p != q) edges.push_back({s.Node[p], s.Node[q]});
  const auto same = [&](int32_t x, int32_t y, int32_t p, int32_t q) {
    return EdgesCross(x, y, p, q) == EdgesCross(swapped(x), swapped(y), swapped(p), swapped(q));
  };
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 1; k < n; ++k) {
      if (i == k) continue;
      const int32_t x = s.Node[i], y = s.Node[k];
      const bool involved = i == a || i == b || k == a || k == b;
      for (const auto& [p, q] : edges) {
        if (!involved && p != na && p != nb && q != na && q != nb) continue;
        if (!same(x, y, p, q)) return false;
      }
    }
  return true;
}

}  // namespace

void FindTwins(SearchScratch& s, const inar& path, int32_t depth0, int32_t stride) {
  const int32_t m = s.Free;
  s.Spot.resize(stride);
  s.Repeats = false;
  for (int32_t a = 1; a <= m; ++a) {
    s.Spot[a] = a;
    const TNode& na = Nodes[s.Node[a]];
    for (int32_t first = 1; first < a && s.Spot[a] == a; ++first) {
      if (s.Spot[first] != first) continue;
      // a joins the class only if it is a twin of every member, so that
      // any two members are twins.
      bool twin = true;
      for (int32_t b = first; b < a && twin; ++b) {
        if (s.Spot[b] != first) continue;
        twin = SameSpot(na, Nodes[s.Node[b]]) ||
               (SameDistances(s, a, b, stride) && SameCrossings(s, path, depth0, a, b));
      }
      if (twin) {
        s.Spot[a] = first;
        s.Repeats = true;
      }
    }
  }
}
