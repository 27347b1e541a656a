#pragma once
// Internals of the route improver's search (not a public interface):
// the search's data, the tour types it runs on, the candidate lists,
// and SearchTour, shared by ImprovePath.cpp and the search's sources.
//
// An open path is held as a cycle closed by one fixed edge from the last
// node back to the first. No move ever removes that edge, so the two fixed
// ends stay next to each other on the cycle. A closed tour has no fixed edge.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "improve/Improve.h"
#include "improve/Metric.h"
#include "solver/Clock.h"

// The points and what the search may do with them. Ids are 0..N-1 in the
// order of the input route.
struct TImproveData {
  int32_t N = 0;
  std::vector<double> X, Y;  // scaled into the unit square for Euclidean, as given otherwise
  EdgeMetric Metric = EdgeMetric::Euclidean;
  std::vector<int32_t> Near;  // NearCount candidates per id
  int32_t NearCount = 0;
  // Dist(id, candidate) beside each candidate: the inner loops take no
  // square root (and no rounding of a metric) for them.
  std::vector<double> NearDist;
  bool HasFixedEdge = true;     // an open path: the edge First-Last never goes
  int32_t First = 0, Last = 0;  // ids of the ends
  double MinGain = 1e-12;       // a move must gain more than rounding can invent

  // The plain and the EUC_2D lengths inline, the rest through
  // MetricDistance: with its whole switch in the search's loops the compiler
  // kept Dist a call (30% of a run on fnl4461), and std::floor is a libm
  // call without SSE4.1. A length is never negative, so truncating d + 0.5
  // rounds as floor does; past 2^52 the cast could not hold it.
  double Dist(int32_t a, int32_t b) const {
    const double dx = X[a] - X[b];
    const double dy = Y[a] - Y[b];
    const double d = std::sqrt(dx * dx + dy * dy);
    if (Metric == EdgeMetric::Euclidean) return d;
    if (Metric == EdgeMetric::Euc2D && d < 0x1p52) return static_cast<double>(static_cast<int64_t>(d + 0.5));
    return OtherDist(a, b);
  }
  [[gnu::noinline]] double OtherDist(int32_t a, int32_t b) const {
    return MetricDistance(Metric, X[a], Y[a], X[b], Y[b]);
  }
  // False only when g - Dist(a, b) surely does not exceed floor, so that a
  // closing edge that cannot pay is passed over without its square root.
  // Where it answers true the caller computes the length and decides as
  // before. The test on the squared length leaves a margin of a part in
  // 10^9 over every rounding of the sums; EUC_2D rounds a length by at
  // most a half; the other metrics always answer true.
  bool MayGain(int32_t a, int32_t b, double g, double floor) const {
    const double reach = g - floor;
    if (!(reach > 0)) return false;  // lengths are never negative
    if (Metric != EdgeMetric::Euclidean && Metric != EdgeMetric::Euc2D) return true;
    const double r = (reach + (Metric == EdgeMetric::Euc2D ? 0.5 : 0)) * (1 + 1e-9) +
                     1e-9 * (std::fabs(g) + std::fabs(floor));
    const double dx = X[a] - X[b];
    const double dy = Y[a] - Y[b];
    return dx * dx + dy * dy <= r * r;
  }
  const double* NearDistOf(int32_t id) const { return &NearDist[static_cast<size_t>(id) * NearCount]; }
  // Not empty: every fixed edge, First-Last included, as the other ends
  // of each id's (-1: none); a part of a route cut by region keeps its
  // links to the rest of the route so.
  std::vector<int32_t> Links;
  bool Fixed(int32_t a, int32_t b) const {
    if (!Links.empty())
      return Links[2 * static_cast<size_t>(a)] == b || Links[2 * static_cast<size_t>(a) + 1] == b;
    return HasFixedEdge && ((a == First && b == Last) || (a == Last && b == First));
  }
};

// When to stop and whom to tell.
struct TImproveControl {
  SteadyClock::time_point Start;
  double Seconds = 0;             // > 0: the whole run's limit
  bool WholeLocalSearch = false;  // Seconds do not cut the first local search
  bool FirstChains = true;        // chains in the first local search (ImproveOptions)
  int64_t Kicks = -1;             // >= 0: exactly this many perturbations
  // KickSpan > 0: perturbations start only at the ids KickFrom ..
  // KickFrom + KickSpan - 1 (mod N), so that threads searching one tour
  // side by side change it in different places.
  int32_t KickFrom = 0, KickSpan = 0;
  uint64_t Seed = 1;
  const std::atomic<bool>* Stop = nullptr;
  double TargetLength = 0;  // > 0: the run ends once Length * Scale is this short
  void (*Progress)(double elapsed, double length) = nullptr;
  double Scale = 1;  // progress lengths are the search's lengths times this
};

// The tour contract. The search runs on ArrayTour (below) or TwoLevelList
// (improve/TwoLevelList.h); both hold a cycle of the ids 0..Size()-1 and
// promise the same:
//   Init(order)       the cycle order[0] -> order[1] -> ... -> order.back()
//                     -> order[0].
//   Next(id), Prev(id) the ids after and before id in the cycle's current
//                     direction; Next(Prev(id)) == id.
//   Between(a, b, c)  whether b lies on the forward path from a to c, both
//                     ends included (so true for b == a or b == c; for a == c
//                     only b == a).
//   Reverse(from, to) turns the forward path from..to, or instead the rest
//                     of the cycle when that is cheaper: the same cycle of
//                     edges either way, but which way Next then walks is not
//                     promised. So a caller keeps ids, never positions or
//                     directions, across a Reverse, and reads Next and Prev
//                     again after it.
//   Order(start)      the ids forward from start.
//   Key(id)           a number that grows forward along the cycle from a
//                     place of the tour's own choosing: Between(a, b, c)
//                     is the order of the keys taken cyclically. Valid
//                     until the next Reverse.
// Fixed is not the tour's promise: TImproveData::Fixed names the one edge of
// an open path that no move may remove, and the search checks it before it
// picks a move; a tour would reverse across it as readily as anywhere.

// The cycle as a plain array: cheapest for small sets, where reversing the
// shorter side is short anyway.
class ArrayTour {
 public:
  void Init(const std::vector<int32_t>& order) {
    Tour = order;
    Pos.assign(order.size(), 0);
    for (int32_t i = 0; i < static_cast<int32_t>(order.size()); ++i) Pos[order[i]] = i;
  }
  int32_t Size() const { return static_cast<int32_t>(Tour.size()); }
  int32_t Next(int32_t id) const {
    const int32_t p = Pos[id] + 1;
    return Tour[p == Size() ? 0 : p];
  }
  int32_t Prev(int32_t id) const {
    const int32_t p = Pos[id];
    return Tour[p == 0 ? Size() - 1 : p - 1];
  }
  bool Between(int32_t a, int32_t b, int32_t c) const {
    const int32_t pa = Pos[a], pb = Pos[b], pc = Pos[c];
    return pa <= pc ? pa <= pb && pb <= pc : pb >= pa || pb <= pc;
  }
  int64_t Key(int32_t id) const { return Pos[id]; }
  void Reverse(int32_t from, int32_t to) {
    const int32_t n = Size();
    int32_t i = Pos[from], j = Pos[to];
    int32_t len = j - i;
    if (len < 0) len += n;
    len += 1;
    if (2 * len > n) {
      const int32_t f = j + 1 == n ? 0 : j + 1;
      j = i == 0 ? n - 1 : i - 1;
      i = f;
      len = n - len;
    }
    // In stretches that wrap neither end round the array: without the two
    // tests a swap the loop is about a third shorter.
    for (int32_t k = len / 2; k > 0;) {
      const int32_t run = std::min(k, std::min(n - i, j + 1));
      int32_t* tour = Tour.data();
      int32_t* pos = Pos.data();
      for (int32_t r = 0; r < run; ++r, ++i, --j) {
        const int32_t a = tour[i], b = tour[j];
        tour[i] = b;
        pos[b] = i;
        tour[j] = a;
        pos[a] = j;
      }
      k -= run;
      if (i == n) i = 0;
      if (j < 0) j = n - 1;
    }
  }
  std::vector<int32_t> Order(int32_t start) const {
    std::vector<int32_t> order(Tour.size());
    for (int32_t i = 0, p = Pos[start]; i < Size(); ++i, p = p + 1 == Size() ? 0 : p + 1) order[i] = Tour[p];
    return order;
  }

 private:
  std::vector<int32_t> Tour, Pos;
};

// The lengths of every node's two tour edges, kept beside the tour by the
// one place that changes it (the search's 2-opt exchange): the inner loops
// weigh a tour edge for each candidate they try, and its square root (and
// a rounded metric's rounding) took about a tenth of a run on fnl4461. An
// entry is keyed by the neighbour's id, not by Next or Prev, so a reversal
// leaves every entry but its four ends' as it was.
class TTourLengths {
 public:
  template <class TTour>
  void Init(const TImproveData& data, const TTour& tour) {
    Ends.resize(static_cast<size_t>(tour.Size()));
    for (int32_t id = 0; id < tour.Size(); ++id) {
      const int32_t prev = tour.Prev(id), next = tour.Next(id);
      Ends[id] = {{prev, next}, {data.Dist(id, prev), data.Dist(id, next)}};
    }
  }
  // b must be a tour neighbour of a.
  double Of(int32_t a, int32_t b) const {
    // An index, not a branch: which side b is on is a coin toss to the
    // processor, and mispredicting it cost a tenth of the search's misses.
    const TEnds& e = Ends[a];
    return e.Length[e.Id[0] != b];
  }
  // The tour edges a-b and c-d became a-c and b-d.
  void Exchange(const TImproveData& data, int32_t a, int32_t b, int32_t c, int32_t d) {
    const double ac = data.Dist(a, c), bd = data.Dist(b, d);
    Replace(a, b, c, ac);
    Replace(b, a, d, bd);
    Replace(c, d, a, ac);
    Replace(d, c, b, bd);
  }

 private:
  struct TEnds {
    int32_t Id[2];
    double Length[2];
  };
  std::vector<TEnds> Ends;
  void Replace(int32_t at, int32_t old, int32_t now, double length) {
    TEnds& e = Ends[at];
    const int slot = e.Id[0] == old ? 0 : 1;
    e.Id[slot] = now;
    e.Length[slot] = length;
  }
};

// Candidate lists: for every point its `count` nearest other points (fewer
// when there are fewer points), nearest first, ties in a fixed order. Large
// sets are searched on up to `threads` threads; the lists are the same on
// any number.
std::vector<int32_t> NearestNeighbours(const std::vector<double>& x, const std::vector<double>& y,
                                       int32_t count, int32_t threads);
// `count` candidates per point from its `pool` nearest: first up to two in
// each quadrant around it, nearest first, then the nearest of the others;
// listed nearest first. Points in a dense cluster then still reach across
// to the next cluster.
std::vector<int32_t> QuadrantNeighbours(const std::vector<double>& x, const std::vector<double>& y,
                                        int32_t count, int32_t pool, int32_t threads);
// Fills data.NearDist from data.Near.
void CacheNearDistances(TImproveData& data);

// Improves the cycle 0, 1, ..., N-1 (closed by the fixed edge for an open
// path): local search, then perturbations as the control says. Returns the
// ids forward from First, and how the run ended.
ImproveOutcome SearchTour(const TImproveData& data, const TImproveControl& control,
                          std::vector<int32_t>& order);
