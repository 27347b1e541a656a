// Alpha values by Kruskal's algorithm over the sparse graph. The longest
// edge on the tree path between an edge's ends is the edge whose union first
// puts both ends in one component; each component keeps the edges with one
// end in it still waiting for that union, and a union walks the shorter of
// the two lists only (so every edge moves O(log m) times).
#include "improve/Alpha.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "solver/Threads.h"

namespace {
struct TForest {
  std::vector<int32_t> Parent;
  explicit TForest(int32_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), 0); }
  int32_t Find(int32_t a) {
    while (Parent[a] != a) {
      Parent[a] = Parent[Parent[a]];
      a = Parent[a];
    }
    return a;
  }
};

// The edges' costs with the node penalties pi added (pi empty: none).
void ReduceInto(const TAlphaGraph& g, const std::vector<double>& pi, std::vector<double>& cost) {
  if (pi.empty()) {
    cost = g.Cost;
    return;
  }
  cost.resize(g.Cost.size());
  for (size_t e = 0; e < cost.size(); ++e) cost[e] = g.Cost[e] + pi[g.U[e]] + pi[g.V[e]];
}

// Edges by cost, ties by index: one order on every build.
std::vector<std::pair<double, int32_t>> ByCost(const std::vector<double>& cost) {
  std::vector<std::pair<double, int32_t>> order(cost.size());
  for (size_t e = 0; e < cost.size(); ++e) order[e] = {cost[e], static_cast<int32_t>(e)};
  std::sort(order.begin(), order.end());
  return order;
}
}  // namespace

TAlphaGraph NeighbourGraph(const TImproveData& data, int32_t pool, int32_t threads) {
  TAlphaGraph g;
  g.N = data.N;
  const int32_t count = std::min(pool, data.N - 1);
  if (count <= 0) return g;
  const std::vector<int32_t> near = QuadrantNeighbours(data.X, data.Y, count, count + count / 2, threads);
  auto lists = [&near, count](int32_t a, int32_t b) {
    const int32_t* from = &near[static_cast<size_t>(a) * count];
    return std::find(from, from + count, b) != from + count;
  };
  for (int32_t a = 0; a < data.N; ++a)
    for (int32_t k = 0; k < count; ++k) {
      const int32_t b = near[static_cast<size_t>(a) * count + k];
      // Each edge once: from its smaller end, or from the end that alone lists it.
      if (a < b || !lists(b, a)) {
        g.U.push_back(a);
        g.V.push_back(b);
        g.Cost.push_back(data.Dist(a, b));
      }
    }
  return g;
}

std::vector<double> EdgeAlphas(const TAlphaGraph& g, const std::vector<double>& pi) {
  std::vector<double> cost;
  ReduceInto(g, pi, cost);
  const size_t m = cost.size();
  std::vector<double> alpha(m, 0);
  std::vector<uint8_t> done(m, 0);
  std::vector<std::vector<int32_t>> waiting(g.N);
  for (size_t e = 0; e < m; ++e) {
    waiting[g.U[e]].push_back(static_cast<int32_t>(e));
    waiting[g.V[e]].push_back(static_cast<int32_t>(e));
  }
  TForest forest(g.N);
  for (const auto& [w, e] : ByCost(cost)) {
    int32_t a = forest.Find(g.U[e]), b = forest.Find(g.V[e]);
    if (a == b) continue;
    if (waiting[a].size() < waiting[b].size()) std::swap(a, b);
    forest.Parent[b] = a;
    for (const int32_t q : waiting[b]) {
      if (done[q]) continue;
      if (forest.Find(g.U[q]) == forest.Find(g.V[q])) {
        done[q] = 1;
        alpha[q] = cost[q] - w;
      } else {
        waiting[a].push_back(q);
      }
    }
    std::vector<int32_t>().swap(waiting[b]);
  }
  return alpha;
}

namespace {
// The ascent's trees need not be exactly minimal, so its edges are sorted
// by their costs as floats, by a stable radix sort (ties stay in index
// order): a few passes over the edges instead of a comparison sort at
// every step.
void SortApprox(const std::vector<double>& cost, std::vector<int32_t>& order, std::vector<int32_t>& spare,
                std::vector<uint32_t>& key, std::vector<uint32_t>& keySpare) {
  const size_t m = cost.size();
  key.resize(m);
  keySpare.resize(m);
  order.resize(m);
  spare.resize(m);
  for (size_t e = 0; e < m; ++e) {
    const float f = static_cast<float>(cost[e]);
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    key[e] = (b & 0x80000000u) ? ~b : b | 0x80000000u;  // ordered as unsigned
    order[e] = static_cast<int32_t>(e);
  }
  for (int shift = 0; shift < 32; shift += 11) {
    uint32_t counts[2049] = {};
    for (size_t i = 0; i < m; ++i) ++counts[((key[i] >> shift) & 2047u) + 1];
    for (int b = 0; b < 2048; ++b) counts[b + 1] += counts[b];
    for (size_t i = 0; i < m; ++i) {
      const uint32_t at = counts[(key[i] >> shift) & 2047u]++;
      spare[at] = order[i];
      keySpare[at] = key[i];
    }
    order.swap(spare);
    key.swap(keySpare);
  }
}
}  // namespace

std::vector<double> AscentPenalties(const TAlphaGraph& g, int32_t iterations) {
  std::vector<double> pi(g.N, 0), best = pi;
  if (iterations <= 0 || g.Cost.empty()) return best;
  std::vector<int32_t> degree(g.N), lastMove(g.N, 0), order, spare;
  std::vector<uint32_t> key, keySpare;
  std::vector<double> cost;
  double bestBound = -1e300, step = 0;
  for (int32_t it = 0; it < iterations; ++it) {
    ReduceInto(g, pi, cost);
    SortApprox(cost, order, spare, key, keySpare);
    std::fill(degree.begin(), degree.end(), 0);
    TForest forest(g.N);
    double tree = 0;
    for (const int32_t e : order) {
      const int32_t a = forest.Find(g.U[e]), b = forest.Find(g.V[e]);
      if (a == b) continue;
      forest.Parent[b] = a;
      tree += cost[e];
      ++degree[g.U[e]];
      ++degree[g.V[e]];
    }
    double penalties = 0;
    int64_t off = 0;
    for (int32_t i = 0; i < g.N; ++i) {
      penalties += pi[i];
      off += (degree[i] - 2) * (degree[i] - 2);
    }
    const double bound = tree - 2 * penalties;
    if (bound > bestBound) {
      bestBound = bound;
      best = pi;
    }
    if (off == 0) break;
    // The first step is a small part of the mean tree edge, shrinking to
    // nothing over the run; each move mixes in part of the last one, which
    // damps the zig-zag of a node between degrees one and three.
    if (it == 0) step = 0.1 * tree / g.N;
    const double t = step * (iterations - it) / iterations;
    for (int32_t i = 0; i < g.N; ++i) {
      const int32_t move = 7 * (degree[i] - 2) + 3 * lastMove[i];
      pi[i] += t * move / 10;
      lastMove[i] = degree[i] - 2;
    }
  }
  return best;
}

std::vector<double> AscentPenaltiesInParts(const TAlphaGraph& g, int32_t iterations, int32_t partsFrom,
                                           int32_t threads) {
  if (g.N < partsFrom || g.N < 2) return AscentPenalties(g, iterations);
  const int32_t half = g.N / 2;
  TAlphaGraph parts[2];
  for (int32_t p = 0; p < 2; ++p) parts[p].N = p == 0 ? half : g.N - half;
  for (size_t e = 0; e < g.U.size(); ++e) {
    const int32_t p = g.U[e] < half ? 0 : 1;
    if ((g.V[e] < half ? 0 : 1) != p) continue;
    parts[p].U.push_back(g.U[e] - p * half);
    parts[p].V.push_back(g.V[e] - p * half);
    parts[p].Cost.push_back(g.Cost[e]);
  }
  std::vector<double> pi[2];
  auto ascent = [&parts, &pi, iterations](int32_t p) { pi[p] = AscentPenalties(parts[p], iterations); };
  if (threads > 1) {
    RunOnThreads(2, ascent);
  } else {
    ascent(0);
    ascent(1);
  }
  pi[0].insert(pi[0].end(), pi[1].begin(), pi[1].end());
  return pi[0];
}

std::vector<int32_t> AlphaCandidates(const TAlphaGraph& g, const std::vector<double>& alpha, int32_t count) {
  std::vector<int32_t> start(static_cast<size_t>(g.N) + 1, 0);
  for (size_t e = 0; e < g.U.size(); ++e) {
    ++start[g.U[e] + 1];
    ++start[g.V[e] + 1];
  }
  for (int32_t i = 0; i < g.N; ++i) start[i + 1] += start[i];
  std::vector<int32_t> edges(start.back()), fill(start.begin(), start.end() - 1);
  for (size_t e = 0; e < g.U.size(); ++e) {
    edges[fill[g.U[e]]++] = static_cast<int32_t>(e);
    edges[fill[g.V[e]]++] = static_cast<int32_t>(e);
  }
  std::vector<int32_t> near(static_cast<size_t>(g.N) * count);
  for (int32_t i = 0; i < g.N; ++i) {
    int32_t* from = &edges[start[i]];
    int32_t* to = &edges[start[i + 1]];
    auto other = [&g, i](int32_t e) { return g.U[e] == i ? g.V[e] : g.U[e]; };
    const int32_t take = std::min<int32_t>(count, static_cast<int32_t>(to - from));
    std::partial_sort(from, from + take, to, [&](int32_t a, int32_t b) {
      if (alpha[a] != alpha[b]) return alpha[a] < alpha[b];
      if (g.Cost[a] != g.Cost[b]) return g.Cost[a] < g.Cost[b];
      return other(a) < other(b);
    });
    for (int32_t k = 0; k < take; ++k) near[static_cast<size_t>(i) * count + k] = other(from[k]);
  }
  return near;
}
