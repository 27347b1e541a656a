// Nearest-neighbour candidate lists from a k-d tree.
//
// The lists must come out the same on every build so that a seeded run
// repeats exactly: the tree splits by a total order (coordinate, then id),
// which fixes the set of ids in every subtree whatever std::nth_element does
// with ties, and every leaf is sorted by id, so the query visits points in
// one fixed order.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "improve/SearchInternals.h"
#include "solver/Threads.h"

namespace {
constexpr int32_t LeafSize = 8;

struct TTree {
  const std::vector<double>* X;
  const std::vector<double>* Y;
  std::vector<int32_t> Ids;   // leaves are runs of this array
  std::vector<uint8_t> Axis;  // per tree node (heap numbering from 1): 0 = X, 1 = Y
  std::vector<double> Split;  // per tree node: the coordinate of the first id on the right
};

double Coord(const TTree& t, int32_t id, int axis) { return axis == 0 ? (*t.X)[id] : (*t.Y)[id]; }

void Build(TTree& t, int32_t node, int32_t lo, int32_t hi) {
  if (hi - lo <= LeafSize) {
    std::sort(t.Ids.begin() + lo, t.Ids.begin() + hi);
    return;
  }
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (int32_t i = lo; i < hi; ++i) {
    const int32_t id = t.Ids[i];
    minX = std::min(minX, (*t.X)[id]);
    maxX = std::max(maxX, (*t.X)[id]);
    minY = std::min(minY, (*t.Y)[id]);
    maxY = std::max(maxY, (*t.Y)[id]);
  }
  const int axis = (maxY - minY > maxX - minX) ? 1 : 0;
  const int32_t mid = lo + (hi - lo) / 2;
  std::nth_element(t.Ids.begin() + lo, t.Ids.begin() + mid, t.Ids.begin() + hi,
                   [&t, axis](int32_t a, int32_t b) {
                     const double ca = Coord(t, a, axis), cb = Coord(t, b, axis);
                     return ca < cb || (ca == cb && a < b);
                   });
  t.Axis[node] = static_cast<uint8_t>(axis);
  t.Split[node] = Coord(t, t.Ids[mid], axis);
  Build(t, 2 * node, lo, mid);
  Build(t, 2 * node + 1, mid, hi);
}

struct TQuery {
  int32_t Self;
  double QX, QY;
  int32_t Count;  // wanted
  int32_t Found;  // so far, sorted by distance in Best/BestD
  int32_t* Best;
  double* BestD;  // squared distances
  double Worst() const { return Found < Count ? std::numeric_limits<double>::infinity() : BestD[Found - 1]; }
};

void Offer(TQuery& q, int32_t id, double d) {
  if (d >= q.Worst()) return;
  int32_t i = q.Found < q.Count ? q.Found++ : q.Count - 1;
  while (i > 0 && q.BestD[i - 1] > d) {
    q.BestD[i] = q.BestD[i - 1];
    q.Best[i] = q.Best[i - 1];
    --i;
  }
  q.BestD[i] = d;
  q.Best[i] = id;
}

void Search(const TTree& t, TQuery& q, int32_t node, int32_t lo, int32_t hi) {
  if (hi - lo <= LeafSize) {
    for (int32_t i = lo; i < hi; ++i) {
      const int32_t id = t.Ids[i];
      if (id == q.Self) continue;
      const double dx = (*t.X)[id] - q.QX, dy = (*t.Y)[id] - q.QY;
      Offer(q, id, dx * dx + dy * dy);
    }
    return;
  }
  const int32_t mid = lo + (hi - lo) / 2;
  const double diff = (t.Axis[node] == 0 ? q.QX : q.QY) - t.Split[node];
  if (diff < 0) {
    Search(t, q, 2 * node, lo, mid);
    if (diff * diff < q.Worst()) Search(t, q, 2 * node + 1, mid, hi);
  } else {
    Search(t, q, 2 * node + 1, mid, hi);
    if (diff * diff < q.Worst()) Search(t, q, 2 * node, lo, mid);
  }
}
}  // namespace

std::vector<int32_t> NearestNeighbours(const std::vector<double>& x, const std::vector<double>& y,
                                       int32_t count, int32_t threads) {
  const int32_t n = static_cast<int32_t>(x.size());
  count = std::min(count, n - 1);
  if (count <= 0) return {};
  TTree t;
  t.X = &x;
  t.Y = &y;
  t.Ids.resize(n);
  for (int32_t i = 0; i < n; ++i) t.Ids[i] = i;
  // Heap numbering: a tree with leaves of up to LeafSize ids has fewer than
  // 4 * n / LeafSize + 2 inner nodes' slots in use.
  const size_t slots = 4 * static_cast<size_t>(n) / LeafSize + 4;
  t.Axis.assign(slots, 0);
  t.Split.assign(slots, 0);
  Build(t, 1, 0, n);

  std::vector<int32_t> near(static_cast<size_t>(n) * count);
  // Queries are independent, so threads share them by ranges of the leaf
  // order, which also keeps consecutive queries in the same part of the tree.
  auto queryRange = [&t, &near, &x, &y, count, n](int32_t from, int32_t to) {
    std::vector<double> bestD(count);
    for (int32_t i = from; i < to; ++i) {
      const int32_t id = t.Ids[i];
      TQuery q{id, x[id], y[id], count, 0, &near[static_cast<size_t>(id) * count], bestD.data()};
      Search(t, q, 1, 0, n);
    }
  };
  const int32_t parts = n < 50000 ? 1 : std::max<int32_t>(1, std::min<int32_t>(threads, 16));
  RunOnThreads(parts, [&queryRange, n, parts](int32_t k) {
    queryRange(static_cast<int32_t>(int64_t{n} * k / parts),
               static_cast<int32_t>(int64_t{n} * (k + 1) / parts));
  });
  return near;
}

std::vector<int32_t> QuadrantNeighbours(const std::vector<double>& x, const std::vector<double>& y,
                                        int32_t count, int32_t pool, int32_t threads) {
  const int32_t n = static_cast<int32_t>(x.size());
  count = std::min(count, n - 1);
  pool = std::min(std::max(pool, count), n - 1);
  if (count <= 0) return {};
  const std::vector<int32_t> nearest = NearestNeighbours(x, y, pool, threads);
  std::vector<int32_t> near(static_cast<size_t>(n) * count);
  std::vector<uint8_t> picked(pool);
  for (int32_t id = 0; id < n; ++id) {
    const int32_t* from = &nearest[static_cast<size_t>(id) * pool];
    int32_t perQuadrant[4] = {0, 0, 0, 0};
    int32_t picks = 0;
    for (int32_t k = 0; k < pool; ++k) {
      const int32_t c = from[k];
      const int q = (x[c] >= x[id] ? 1 : 0) + (y[c] >= y[id] ? 2 : 0);
      picked[k] = picks < count && perQuadrant[q] < 2;
      if (picked[k]) {
        ++perQuadrant[q];
        ++picks;
      }
    }
    for (int32_t k = 0; k < pool && picks < count; ++k) {
      if (!picked[k]) {
        picked[k] = 1;
        ++picks;
      }
    }
    int32_t* to = &near[static_cast<size_t>(id) * count];
    for (int32_t k = 0, filled = 0; k < pool; ++k)
      if (picked[k]) to[filled++] = from[k];
  }
  return near;
}

void CacheNearDistances(TImproveData& data) {
  data.NearDist.resize(data.Near.size());
  for (int32_t id = 0; id < data.N; ++id)
    for (int32_t k = 0; k < data.NearCount; ++k) {
      const size_t at = static_cast<size_t>(id) * data.NearCount + k;
      data.NearDist[at] = data.Dist(id, data.Near[at]);
    }
}
