// The cut of a route by region, and the route again from the regions'
// adjacency.
#include "improve/RouteRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "improve/Metric.h"
#include "solver/Unit1.h"

namespace {
// Splits `order` (positions, by coordinate) into `count` runs of about
// equal size, or with `shifted` into count + 1 with the cuts half a run
// further on; the run of each position goes to part[] as base + run.
void CutSorted(const std::vector<int32_t>& order, size_t from, size_t to, int32_t count, bool shifted,
               int32_t base, std::vector<int32_t>& part) {
  // Each element counts from the middle of its slot: eight positions in two runs give 0-3 and 4-7,
  // and shifted gives three runs of two, four and two.
  const size_t m = to - from;
  for (size_t i = 0; i < m; ++i) {
    const double at = (static_cast<double>(i) + 0.5) * count / static_cast<double>(m) + (shifted ? 0.5 : 0);
    part[order[from + i]] = base + std::min<int32_t>(static_cast<int32_t>(at), count);
  }
}
}  // namespace

TRegions CutByRegion(const std::vector<int32_t>& route, bool closed, int32_t count, bool shifted) {
  const int32_t n = static_cast<int32_t>(route.size());
  // Both roundings go up, so a count of 32 gives six strips of six cells, 36 in all.
  const int32_t strips = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(std::sqrt(count))));
  const int32_t cells = std::max<int32_t>(1, (count + strips - 1) / strips);
  auto byCoordinate = [&route](bool y) {
    return [&route, y](int32_t a, int32_t b) {
      const Extended ca = y ? Nodes[route[a]].Y : Nodes[route[a]].X,
                     cb = y ? Nodes[route[b]].Y : Nodes[route[b]].X;
      // Equal coordinates fall back on the route position, so the sort has just one possible
      // outcome.
      return ca < cb || (ca == cb && a < b);
    };
  };
  std::vector<int32_t> order(n), strip(n), region(n);
  for (int32_t p = 0; p < n; ++p) order[p] = p;
  std::sort(order.begin(), order.end(), byCoordinate(false));
  CutSorted(order, 0, n, strips, shifted, 0, strip);
  // Within each strip (a run of `order` now that it is sorted by strip,
  // as the cut is monotone), by Y.
  const int32_t perStrip = cells + 1;
  for (size_t from = 0; from < order.size();) {
    size_t to = from;
    while (to < order.size() && strip[order[to]] == strip[order[from]]) ++to;
    std::sort(order.begin() + from, order.begin() + to, byCoordinate(true));
    // Each strip owns perStrip consecutive numbers: with six cells, cell 3 of strip 2 is region
    // 17. Unshifted, the spare numbers stay unused, so empty regions are normal.
    CutSorted(order, from, to, cells, shifted, strip[order[from]] * perStrip, region);
    from = to;
  }
  // Swapping with an empty vector gives the memory back before the result is allocated; clear
  // would keep it.
  std::vector<int32_t>().swap(order);
  std::vector<int32_t>().swap(strip);
  TRegions r;
  const int32_t regions = (strips + 1) * perStrip;
  r.Start.assign(regions + 1, 0);
  // Counts go one place to the right so that the running sum leaves each region's start; filling
  // by rising p then keeps route order.
  for (int32_t p = 0; p < n; ++p) ++r.Start[region[p] + 1];
  for (int32_t j = 0; j < regions; ++j) r.Start[j + 1] += r.Start[j];
  r.Positions.resize(n);
  {
    std::vector<int32_t> fill(r.Start.begin(), r.Start.end() - 1);
    for (int32_t p = 0; p < n; ++p) r.Positions[fill[region[p]]++] = p;
  }
  std::vector<int32_t>().swap(region);
  // A closed tour's run through position 0 goes on from its last
  // positions: the region's list starts where that run does.
  if (closed)
    for (int32_t j = 0; j < regions; ++j) {
      const auto first = r.Positions.begin() + r.Start[j], last = r.Positions.begin() + r.Start[j + 1];
      // Of ten nodes, a region 0 1 5 8 9 becomes 8 9 0 1 5. One holding the whole tour has no
      // outside to start from and stays as it is.
      if (last - first < 2 || *first != 0 || *(last - 1) != n - 1 || last - first == n) continue;
      auto at = last - 1;
      while (at > first && *(at - 1) + 1 == *at) --at;
      std::rotate(first, at, last);
    }
  r.Adjacent.resize(2 * static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) {
    r.Adjacent[2 * static_cast<size_t>(p)] = p > 0 ? p - 1 : closed ? n - 1 : -1;
    r.Adjacent[2 * static_cast<size_t>(p) + 1] = p + 1 < n ? p + 1 : closed ? 0 : -1;
  }
  return r;
}

void JoinCycles(TRegions& r, const std::vector<int32_t>& route, bool closed, EdgeMetric metric) {
  const int32_t n = static_cast<int32_t>(route.size());
  std::vector<int32_t>& adj = r.Adjacent;
  // The value in to must be one of p's neighbours: anything else silently selects the second
  // entry.
  auto slot = [&adj](int32_t p, int32_t to) -> int32_t& {
    return adj[2 * static_cast<size_t>(p)] == to ? adj[2 * static_cast<size_t>(p)]
                                                 : adj[2 * static_cast<size_t>(p) + 1];
  };
  if (!closed) {
    // With the ends linked every position has two neighbours, so the walks below need no test for
    // an end.
    slot(0, -1) = n - 1;
    slot(n - 1, -1) = 0;
  }
  std::vector<int32_t> label(n, -1), sizes;
  for (int32_t p = 0; p < n; ++p) {
    if (label[p] >= 0) continue;
    const int32_t id = static_cast<int32_t>(sizes.size());
    sizes.push_back(0);
    // The two entries carry no direction, so each step takes the neighbour it did not come from;
    // pretending to come from the second entry starts the walk towards the first.
    for (int32_t at = p, prev = adj[2 * static_cast<size_t>(p) + 1]; label[at] < 0;) {
      label[at] = id;
      ++sizes[id];
      const int32_t a = adj[2 * static_cast<size_t>(at)],
                    next = a != prev ? a : adj[2 * static_cast<size_t>(at) + 1];
      prev = at;
      at = next;
    }
  }
  const int32_t cycles = static_cast<int32_t>(sizes.size());
  if (cycles > 1) {
    auto x = [&route](int32_t p) { return static_cast<double>(Nodes[route[p]].X); };
    auto y = [&route](int32_t p) { return static_cast<double>(Nodes[route[p]].Y); };
    auto dist = [&](int32_t a, int32_t b) { return MetricDistance(metric, x(a), y(a), x(b), y(b)); };
    double minX = x(0), maxX = minX, minY = y(0), maxY = minY;
    for (int32_t p = 1; p < n; ++p) {
      minX = std::min(minX, x(p)), maxX = std::max(maxX, x(p));
      minY = std::min(minY, y(p)), maxY = std::max(maxY, y(p));
    }
    // For 200 positions the side is 10, which makes 100 cells.
    const int32_t side = std::max<int32_t>(1, static_cast<int32_t>(std::sqrt(n / 2.0)));
    // The tiny floor keeps the division defined when all points share an x or a y.
    const double w = std::max(maxX - minX, 1e-300), h = std::max(maxY - minY, 1e-300);
    // Coordinates beyond a double's range, or not finite, go to a corner.
    auto cell = [side](double at) { return at > 0 ? at < side ? static_cast<int32_t>(at) : side - 1 : 0; };
    auto cellOf = [&](int32_t p, int32_t& cx, int32_t& cy) {
      cx = cell((x(p) - minX) / w * side);
      cy = cell((y(p) - minY) / h * side);
    };
    std::vector<int32_t> cellStart(static_cast<size_t>(side) * side + 1, 0), inCell(n);
    for (int32_t p = 0, cx, cy; p < n; ++p)
      cellOf(p, cx, cy), ++cellStart[static_cast<size_t>(cy) * side + cx + 1];
    for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
    {
      std::vector<int32_t> fill(cellStart.begin(), cellStart.end() - 1);
      for (int32_t p = 0, cx, cy; p < n; ++p)
        cellOf(p, cx, cy), inCell[fill[static_cast<size_t>(cy) * side + cx]++] = p;
    }
    std::vector<int32_t> members(n), memberStart(cycles + 1, 0);
    for (int32_t p = 0; p < n; ++p) ++memberStart[label[p] + 1];
    for (int32_t c = 0; c < cycles; ++c) memberStart[c + 1] += memberStart[c];
    {
      std::vector<int32_t> fill(memberStart.begin(), memberStart.end() - 1);
      for (int32_t p = 0; p < n; ++p) members[fill[label[p]]++] = p;
    }
    // Joined cycles form a set under one root. Only parent changes on a join; label keeps the
    // cycle a position was first found in.
    std::vector<int32_t> parent(cycles);
    for (int32_t c = 0; c < cycles; ++c) parent[c] = c;
    auto find = [&parent](int32_t c) {
      while (parent[c] != c) c = parent[c] = parent[parent[c]];
      return c;
    };
    std::vector<int32_t> bySize(cycles);
    for (int32_t c = 0; c < cycles; ++c) bySize[c] = c;
    // Each pass scans only the members cycle c began with, so small ones go first; if every join
    // succeeds, the last and largest is not scanned at all.
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&sizes](int32_t a, int32_t b) { return sizes[a] < sizes[b]; });
    auto fixedEdge = [&](int32_t a, int32_t b) {
      return !closed && ((a == 0 && b == n - 1) || (a == n - 1 && b == 0));
    };
    int32_t left = cycles;
    for (const int32_t c : bySize) {
      if (left == 1) break;
      const int32_t own = find(c);
      double best = 0;
      int32_t bu = -1, bu2 = -1, bv = -1, bv2 = -1;
      // The window doubles until a partner turns up, so best is the cheapest exchange within the
      // first window that offers one, not over the whole plane.
      for (int32_t reach = 1; bu < 0; reach *= 2) {
        for (int32_t k = memberStart[c]; k < memberStart[c + 1]; ++k) {
          const int32_t u = members[k];
          int32_t cx, cy;
          cellOf(u, cx, cy);
          for (int32_t gy = std::max(0, cy - reach); gy <= std::min(side - 1, cy + reach); ++gy)
            for (int32_t gx = std::max(0, cx - reach); gx <= std::min(side - 1, cx + reach); ++gx) {
              const size_t cell = static_cast<size_t>(gy) * side + gx;
              for (int32_t q = cellStart[cell]; q < cellStart[cell + 1]; ++q) {
                const int32_t v = inCell[q];
                if (find(label[v]) == own) continue;
                for (int32_t i = 0; i < 2; ++i)
                  for (int32_t j = 0; j < 2; ++j) {
                    const int32_t u2 = adj[2 * static_cast<size_t>(u) + i],
                                  v2 = adj[2 * static_cast<size_t>(v) + j];
                    if (fixedEdge(u, u2) || fixedEdge(v, v2)) continue;
                    // Replacing edges of 3 and 4 by links of 5 and 5 costs 3. A join may lengthen
                    // the route, so the first candidate is taken whatever its delta.
                    const double delta = dist(u, v) + dist(u2, v2) - dist(u, u2) - dist(v, v2);
                    if (bu < 0 || delta < best) best = delta, bu = u, bu2 = u2, bv = v, bv2 = v2;
                  }
              }
            }
        }
        // A window this wide has already covered the whole grid.
        if (reach > side) break;
      }
      // Nothing was free to exchange, as when a cycle is just an open route's two ends; it stays
      // apart, and FollowAdjacency then reports failure.
      if (bu < 0) continue;
      // All four ends must change together to keep links mutual. In a cycle of two both entries
      // name the same position, and replacing one keeps the other edge.
      slot(bu, bu2) = bv;
      slot(bv, bv2) = bu;
      slot(bu2, bu) = bv2;
      slot(bv2, bv) = bu2;
      parent[find(label[bv])] = own;
      --left;
    }
  }
  if (!closed) {
    // No exchange took this edge, thanks to fixedEdge, so each end still names the other and slot
    // finds the right entry.
    slot(0, n - 1) = -1;
    slot(n - 1, 0) = -1;
  }
}

bool FollowAdjacency(const TRegions& r, std::vector<int32_t>& route, bool closed) {
  const int32_t n = static_cast<int32_t>(route.size());
  std::vector<int32_t> out(n);
  std::vector<uint8_t> seen(n, 0);
  // The -1 matches an open end's missing neighbour, so the walk leaves by the real one. A closed
  // tour leaves by its first entry: untouched, 0 1 2 3 comes back as 0 3 2 1.
  int32_t prev = -1, at = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Passing this test n times proves that every position was visited once; a walk that closes
    // early on a smaller cycle stops here.
    if (at < 0 || seen[at]) return false;
    seen[at] = 1;
    out[i] = route[at];
    const int32_t a = r.Adjacent[2 * static_cast<size_t>(at)],
                  b = r.Adjacent[2 * static_cast<size_t>(at) + 1];
    const int32_t next = a != prev ? a : b;
    prev = at;
    at = next;
  }
  // By now at has moved on, and prev is the last position visited.
  if (!closed && prev != n - 1) return false;
  route.swap(out);
  return true;
}
