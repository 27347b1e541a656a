#include "bench/Peer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "formats/BoundingBox.h"

namespace {

constexpr int Neighbours = 10;  // candidates per node for the moves
constexpr int GreedyNeighbours = 8;

struct Points {
  std::vector<double> X, Y;
  double Dist(int32_t a, int32_t b) const { return std::hypot(X[a] - X[b], Y[a] - Y[b]); }
};

// A uniform grid of about two points a cell, the points listed cell by cell.
struct Grid {
  double MinX = 0, MinY = 0, Cell = 1;
  int32_t Cols = 1, Rows = 1;
  std::vector<int32_t> Start, Items;

  void Build(const Points& p, const std::vector<int32_t>& ids) {
    struct Point {
      double X, Y;
    };
    const BoundingBox box = BoxOf(ids.size(), [&](size_t k) { return Point{p.X[ids[k]], p.Y[ids[k]]}; });
    MinX = static_cast<double>(box.MinX), MinY = static_cast<double>(box.MinY);
    const double maxX = static_cast<double>(box.MaxX), maxY = static_cast<double>(box.MaxY);
    const double w = std::max(maxX - MinX, 1e-12), h = std::max(maxY - MinY, 1e-12);
    // About two points a cell, also when the points lie on a line.
    const double m = static_cast<double>(std::max<size_t>(ids.size(), 1));
    Cell = std::max({std::sqrt(w * h * 2.0 / m), std::max(w, h) * 2.0 / m, 1e-12});
    Cols = static_cast<int32_t>(std::min(w / Cell + 1, 4096.0));
    Rows = static_cast<int32_t>(std::min(h / Cell + 1, 4096.0));
    Start.assign(static_cast<size_t>(Cols) * Rows + 1, 0);
    Items.resize(ids.size());
    for (int32_t i : ids) ++Start[CellOf(p, i) + 1];
    for (size_t c = 1; c < Start.size(); ++c) Start[c] += Start[c - 1];
    std::vector<int32_t> fill(Start.begin(), Start.end() - 1);
    for (int32_t i : ids) Items[fill[CellOf(p, i)]++] = i;
  }
  int32_t Col(double x) const {
    return std::min(Cols - 1, std::max(0, static_cast<int32_t>((x - MinX) / Cell)));
  }
  int32_t Row(double y) const {
    return std::min(Rows - 1, std::max(0, static_cast<int32_t>((y - MinY) / Cell)));
  }
  size_t CellOf(const Points& p, int32_t i) const {
    return static_cast<size_t>(Row(p.Y[i])) * Cols + Col(p.X[i]);
  }

  // Visits the cells of ring r around (cx, cy); false when the ring is
  // wholly outside the grid.
  template <class F>
  bool Ring(int32_t cx, int32_t cy, int32_t r, F&& visit) const {
    if (cx - r < 0 && cy - r < 0 && cx + r >= Cols && cy + r >= Rows) return false;
    for (int32_t y = std::max(0, cy - r); y <= std::min(Rows - 1, cy + r); ++y) {
      const size_t row = static_cast<size_t>(y) * Cols;
      auto cell = [&](int32_t x) {
        for (int32_t k = Start[row + x]; k < Start[row + x + 1]; ++k) visit(Items[k]);
      };
      if (y == cy - r || y == cy + r) {
        for (int32_t x = std::max(0, cx - r); x <= std::min(Cols - 1, cx + r); ++x) cell(x);
      } else {
        if (cx - r >= 0) cell(cx - r);
        if (cx + r < Cols) cell(cx + r);
      }
    }
    return true;
  }
};

// The k nearest other points of every point, nearest first.
std::vector<int32_t> NearestLists(const Points& p, const Grid& g, int32_t n, int k) {
  std::vector<int32_t> out(static_cast<size_t>(n) * k, -1);
  std::vector<std::pair<double, int32_t>> best;
  for (int32_t i = 0; i < n; ++i) {
    best.clear();
    const int32_t cx = g.Col(p.X[i]), cy = g.Row(p.Y[i]);
    auto consider = [&](int32_t j) {
      if (j == i) return;
      const double dx = p.X[i] - p.X[j], dy = p.Y[i] - p.Y[j], d = dx * dx + dy * dy;
      if (static_cast<int>(best.size()) == k && d >= best.back().first) return;
      if (static_cast<int>(best.size()) == k) best.pop_back();
      best.insert(std::upper_bound(best.begin(), best.end(), std::make_pair(d, j)), {d, j});
    };
    for (int32_t r = 0;; ++r) {
      if (!g.Ring(cx, cy, r, consider)) break;
      const double reach = r * g.Cell;  // every point beyond ring r is at least this far
      if (static_cast<int>(best.size()) == k && best.back().first <= reach * reach) break;
    }
    for (size_t m = 0; m < best.size(); ++m) out[static_cast<size_t>(i) * k + m] = best[m].second;
  }
  return out;
}

// The tour as a cycle with the edge (Last, 0) fixed: cutting it there gives
// the open route. Array with positions; a reversal takes the shorter side.
struct Tour {
  std::vector<int32_t> At, Pos;
  int32_t N = 0, Last = 0;
  int32_t Next(int32_t v) const { return At[Pos[v] + 1 == N ? 0 : Pos[v] + 1]; }
  int32_t Prev(int32_t v) const { return At[Pos[v] == 0 ? N - 1 : Pos[v] - 1]; }
  bool Fixed(int32_t a, int32_t b) const { return (a == 0 && b == Last) || (a == Last && b == 0); }

  void Reverse(int32_t i, int32_t j) {  // positions i..j going forward
    int32_t len = (j - i + N) % N + 1;
    if (2 * len > N) {
      const int32_t ni = j + 1 == N ? 0 : j + 1, nj = i == 0 ? N - 1 : i - 1;
      i = ni, j = nj, len = N - len;
    }
    for (int32_t s = 0; s < len / 2; ++s) {
      const int32_t a = At[i], b = At[j];
      At[i] = b, Pos[b] = i, At[j] = a, Pos[a] = j;
      i = i + 1 == N ? 0 : i + 1;
      j = j == 0 ? N - 1 : j - 1;
    }
  }
  // Removes (t1, t2) and (t3, t4), adds (t1, t3) and (t2, t4); t2 follows t1
  // and t4 follows t3 in one direction of travel.
  void Flip(int32_t t1, int32_t t2, int32_t t3, int32_t t4) {
    if (t2 == Next(t1))
      Reverse(Pos[t2], Pos[t3]);
    else
      Reverse(Pos[t1], Pos[t4]);
  }
};

std::vector<int32_t> Greedy(const Points& p, const std::vector<int32_t>& near, int32_t n, int32_t last);
void LocalSearch(const Points& p, const std::vector<int32_t>& near, Tour& t);

}  // namespace

std::vector<int32_t> PeerRoute(const std::vector<double>& x, const std::vector<double>& y) {
  const int32_t n = static_cast<int32_t>(x.size());
  std::vector<int32_t> route(n);
  for (int32_t i = 0; i < n; ++i) route[i] = i;
  if (n <= 3) return route;

  // Work on the points renumbered cell by cell, so that neighbours in the
  // plane are near in memory; 0 and n - 1 keep their numbers.
  Points orig{x, y};
  std::vector<int32_t> all(n);
  for (int32_t i = 0; i < n; ++i) all[i] = i;
  Grid g0;
  g0.Build(orig, all);
  std::vector<int32_t> toOrig;
  toOrig.reserve(n);
  toOrig.push_back(0);
  for (int32_t v : g0.Items)
    if (v != 0 && v != n - 1) toOrig.push_back(v);
  toOrig.push_back(n - 1);
  Points p;
  p.X.resize(n), p.Y.resize(n);
  for (int32_t i = 0; i < n; ++i) p.X[i] = x[toOrig[i]], p.Y[i] = y[toOrig[i]];
  g0.Build(p, all);

  const std::vector<int32_t> near = NearestLists(p, g0, n, Neighbours);
  Tour t;
  t.N = n, t.Last = n - 1;
  t.At = Greedy(p, near, n, n - 1);
  t.Pos.resize(n);
  for (int32_t i = 0; i < n; ++i) t.Pos[t.At[i]] = i;
  if (n >= 8) LocalSearch(p, near, t);  // below that a segment move can wrap onto itself

  // Cut the cycle at the fixed edge, 0 first.
  const int32_t step = t.Next(0) == n - 1 ? -1 : 1;
  for (int32_t k = 0, at = t.Pos[0]; k < n; ++k, at = (at + step + n) % n) route[k] = toOrig[t.At[at]];
  return route;
}

namespace {

// Greedy edges: the candidate edges shortest first, each taken when both
// ends have a free side and it closes no cycle. The fixed edge (last, 0) is
// in from the start. The fragments left are then chained by nearest free end.
std::vector<int32_t> Greedy(const Points& p, const std::vector<int32_t>& near, int32_t n, int32_t last) {
  std::vector<int32_t> link(2 * static_cast<size_t>(n), -1), other(n);
  for (int32_t i = 0; i < n; ++i) other[i] = i;  // the far end of a fragment, kept at its ends
  auto degree = [&](int32_t v) { return (link[2 * v] >= 0) + (link[2 * v + 1] >= 0); };
  auto join = [&](int32_t a, int32_t b) {
    link[2 * a + (link[2 * a] >= 0)] = b;
    link[2 * b + (link[2 * b] >= 0)] = a;
    const int32_t ea = other[a], eb = other[b];
    other[ea] = eb, other[eb] = ea;
  };
  join(0, last);

  std::vector<uint64_t> keys;
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (int32_t i = 0; i < n; ++i)
    for (int m = 0; m < GreedyNeighbours; ++m) {
      const int32_t j = near[static_cast<size_t>(i) * Neighbours + m];
      if (j < 0) break;
      if (j < i) {  // taken from j's list already when i is among j's first ones
        const int32_t* nj = &near[static_cast<size_t>(j) * Neighbours];
        if (std::find(nj, nj + GreedyNeighbours, i) != nj + GreedyNeighbours) continue;
      }
      const float d = static_cast<float>(p.Dist(i, j));
      uint32_t bits;
      std::memcpy(&bits, &d, 4);
      keys.push_back(static_cast<uint64_t>(bits) << 32 | edges.size());
      edges.push_back({i, j});
    }
  std::sort(keys.begin(), keys.end());
  for (uint64_t key : keys) {
    const auto [a, b] = edges[key & 0xffffffffu];
    if (degree(a) < 2 && degree(b) < 2 && other[a] != b) join(a, b);
  }

  // Chain the fragments: from one free end, on to the nearest free end of
  // another fragment, then from that fragment's far end.
  std::vector<int32_t> ends;
  for (int32_t i = 0; i < n; ++i)
    if (degree(i) < 2) ends.push_back(i);
  if (!ends.empty()) {
    Grid g;
    g.Build(p, ends);
    std::vector<char> used(n, 0);
    int32_t from = ends.front(), left = static_cast<int32_t>(ends.size());
    const int32_t first = other[from];
    used[from] = used[first] = 1;
    left -= from == first ? 1 : 2;
    while (left > 0) {
      const int32_t cx = g.Col(p.X[from]), cy = g.Row(p.Y[from]);
      int32_t best = -1;
      double bestD = HUGE_VAL;
      auto consider = [&](int32_t j) {
        if (used[j]) return;
        const double d = p.Dist(from, j);
        if (d < bestD) bestD = d, best = j;
      };
      for (int32_t r = 0;; ++r) {
        if (!g.Ring(cx, cy, r, consider)) break;
        if (best >= 0 && bestD <= r * g.Cell) break;
      }
      const int32_t far = other[best];
      used[best] = used[far] = 1;
      left -= best == far ? 1 : 2;
      join(from, best);
      from = far;
    }
    join(from, first);  // closes the cycle
  }

  std::vector<int32_t> order(n);
  for (int32_t k = 0, prev = last, v = 0; k < n; ++k) {
    order[k] = v;
    const int32_t next = link[2 * v] == prev ? link[2 * v + 1] : link[2 * v];
    prev = v, v = next;
  }
  return order;
}

void LocalSearch(const Points& p, const std::vector<int32_t>& near, Tour& t) {
  const int32_t n = t.N;
  constexpr double Eps = 1e-12;
  std::vector<char> queued(n, 1);
  std::deque<int32_t> queue(t.At.begin(), t.At.end());
  auto wake = [&](int32_t v) {
    if (!queued[v]) queued[v] = 1, queue.push_back(v);
  };
  auto step = [&](int32_t v, bool forward) { return forward ? t.Next(v) : t.Prev(v); };

  // 2-opt: the edge (a, succ a) in one direction against (c, succ c).
  auto twoOpt = [&](int32_t a) {
    for (int dir = 0; dir < 2; ++dir) {
      const bool fw = dir == 0;
      const int32_t b = step(a, fw);
      if (t.Fixed(a, b)) continue;
      const double dab = p.Dist(a, b);
      for (int m = 0; m < Neighbours; ++m) {
        const int32_t c = near[static_cast<size_t>(a) * Neighbours + m];
        if (c < 0) break;
        const double g1 = dab - p.Dist(a, c);
        if (g1 <= Eps) break;
        const int32_t d = step(c, fw);
        if (c == b || d == a || t.Fixed(c, d)) continue;
        if (g1 + p.Dist(c, d) - p.Dist(b, d) > Eps) {
          t.Flip(a, b, c, d);
          wake(a), wake(b), wake(c), wake(d);
          return true;
        }
      }
    }
    return false;
  };

  // Or-opt: the segment of 1 to 3 nodes that starts at a, in either
  // direction, moved between two neighbours c, e elsewhere, either way round.
  auto orOpt = [&](int32_t a) {
    for (int dir = 0; dir < 2; ++dir) {
      const bool fw = dir == 0;
      int32_t s2 = a;
      for (int len = 1; len <= 3; ++len) {
        if (len > 1) s2 = step(s2, fw);
        const int32_t before = step(a, !fw), after = step(s2, fw);
        if (s2 == before || after == a || before == after) break;
        if (t.Fixed(before, a) || t.Fixed(s2, after)) continue;
        const double removed = p.Dist(before, a) + p.Dist(s2, after) - p.Dist(before, after);
        if (removed <= Eps) continue;
        auto inSegment = [&](int32_t v) {
          for (int32_t u = a, k = 0; k < len; ++k, u = step(u, fw))
            if (u == v) return true;
          return false;
        };
        for (int end = 0; end < 2; ++end) {
          const int32_t u = end == 0 ? a : s2, w = end == 0 ? s2 : a;  // u goes next to c
          for (int m = 0; m < Neighbours; ++m) {
            const int32_t c = near[static_cast<size_t>(u) * Neighbours + m];
            if (c < 0) break;
            const double duc = p.Dist(u, c);
            if (duc >= removed - Eps) break;
            if (inSegment(c)) continue;
            for (int side = 0; side < 2; ++side) {
              const int32_t e = side == 0 ? t.Next(c) : t.Prev(c);
              if (inSegment(e) || t.Fixed(c, e)) continue;
              if (removed - (duc + p.Dist(w, e) - p.Dist(c, e)) <= Eps) continue;
              // Travel so that the segment runs f1 .. f2 between prev and next and
              // the gap is x -> y, with y != prev.
              int32_t f1 = a, f2 = s2, prev = before, next = after;
              int32_t x = side == 0 ? c : e, y = side == 0 ? e : c;
              if (t.Next(x) != y) std::swap(x, y);  // x -> y forwards
              if (!fw) std::swap(x, y);             // ... and in the segment's direction
              if (y == prev) {                      // look from the other side
                std::swap(f1, f2), std::swap(prev, next), std::swap(x, y);
              }
              // prev f1..f2 next ... x y ... prev  ->  prev next ... x f2..f1 y  [-> x f1..f2 y]
              t.Flip(prev, f1, x, y);
              if (x != next) t.Flip(prev, x, next, f2);
              const int32_t atX = (c == x) ? u : w;
              if (atX == f1 && f1 != f2) t.Flip(x, f2, f1, y);
              wake(prev), wake(next), wake(x), wake(y), wake(a), wake(s2);
              return true;
            }
          }
        }
      }
    }
    return false;
  };

  while (!queue.empty()) {
    const int32_t a = queue.front();
    queue.pop_front();
    queued[a] = 0;
    while (twoOpt(a) || orOpt(a)) {
    }
  }
}

}  // namespace
