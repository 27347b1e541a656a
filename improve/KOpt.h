#pragma once
// Sequential k-opt moves up to depth KOptMaxDepth: the search for one from
// a node, the test that a move closes to a single tour, and its execution
// as a few 2-opt exchanges.
//
// A move is the node list T[0..2k): it removes the tour edges T[2i]-T[2i+1]
// and adds T[2i+1]-T[2i+2], closing with T[2k-1]-T[0]. Partial moves need
// not close to a tour; only the closing is checked, so moves whose first
// exchanges split the tour are found too. The search keeps the gain
// criterion (every partial sum of removed minus added lengths positive):
// every improving move has a starting edge and direction that meets it, so
// a search from every node loses none.
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "improve/SearchInternals.h"

constexpr int KOptMaxDepth = 5;

struct TKOptMove {
  int K = 0;  // edges removed; 0: none found
  double Gain = 0;
  std::array<int32_t, 2 * KOptMaxDepth> T{};
};

// How the removed edges cut the tour: segment s runs forward from its head
// to its tail; slot 2s is its head, 2s + 1 its tail. SlotOf[j] is the slot
// node T[j] fills.
struct TKOptLayout {
  int K = 0;
  std::array<int32_t, 2 * KOptMaxDepth> SlotNode{};
  std::array<int8_t, 2 * KOptMaxDepth> SlotOf{};
  std::array<int8_t, 2 * KOptMaxDepth> Partner{};  // slot joined by an added edge
};

// k fixed at compile time, so that the loops over the cuts unroll.
template <int k, class TTour>
TKOptLayout KOptLayOutOf(const TTour& tour, const int32_t* t) {
  // Each removed edge as u -> v forward; sorted by u's place from the first.
  struct TCut {
    int32_t U, V;
    int Index;
  };
  std::array<TCut, KOptMaxDepth> cuts{};
  for (int i = 0; i < k; ++i) {
    const int32_t p = t[2 * i], q = t[2 * i + 1];
    // u and v by arithmetic: which way the edge runs is a coin toss.
    const int32_t swap = (p ^ q) & -static_cast<int32_t>(tour.Next(p) != q);
    cuts[i] = TCut{p ^ swap, q ^ swap, i};
  }
  // Each cut's place in the order is the count of cuts before it, all
  // pairs compared without a branch: an insertion sort mispredicted about
  // once a call.
  std::array<int64_t, KOptMaxDepth> at{};
  const int64_t from = tour.Key(cuts[0].U);
  constexpr int64_t Wrap = int64_t{1} << 62;
  for (int i = 0; i < k; ++i) {
    const int64_t d = tour.Key(cuts[i].U) - from;
    at[i] = d + (d < 0 ? Wrap : 0);
  }
  std::array<int, KOptMaxDepth> byPlace{};
  for (int i = 0; i < k; ++i) {
    int place = 0;
    for (int j = 0; j < k; ++j) place += at[j] < at[i];
    byPlace[place] = i;
  }
  TKOptLayout l;
  l.K = k;
  for (int r = 0; r < k; ++r) {
    const int before = r == 0 ? k - 1 : r - 1;  // the segment this cut ends
    const TCut& c = cuts[byPlace[r]];
    l.SlotNode[2 * r] = c.V;
    l.SlotNode[2 * before + 1] = c.U;
    const bool uFirst = t[2 * c.Index] == c.U;
    l.SlotOf[2 * c.Index] = static_cast<int8_t>(uFirst ? 2 * before + 1 : 2 * r);
    l.SlotOf[2 * c.Index + 1] = static_cast<int8_t>(uFirst ? 2 * r : 2 * before + 1);
  }
  for (int i = 0; i < k; ++i) {
    const int a = l.SlotOf[2 * i + 1], b = l.SlotOf[(2 * i + 2) % (2 * k)];
    l.Partner[a] = static_cast<int8_t>(b);
    l.Partner[b] = static_cast<int8_t>(a);
  }
  return l;
}

template <class TTour>
TKOptLayout KOptLayOut(const TTour& tour, const int32_t* t, int k) {
  static_assert(KOptMaxDepth == 5, "one case for each depth");
  switch (k) {
    case 1: return KOptLayOutOf<1>(tour, t);
    case 2: return KOptLayOutOf<2>(tour, t);
    case 3: return KOptLayOutOf<3>(tour, t);
    case 4: return KOptLayOutOf<4>(tour, t);
    default: return KOptLayOutOf<5>(tour, t);
  }
}

// The new tour as segments in order from segment 0 forward, each as
// 2 * segment + (1 if walked tail to head); false when the added edges
// close a cycle before every segment is on it.
inline bool KOptWalk(const TKOptLayout& l, std::array<int8_t, KOptMaxDepth>& order) {
  int slot = 0, count = 0;
  do {
    if (count == l.K) return false;
    order[count++] = static_cast<int8_t>(slot);  // entered at the head (even) or the tail
    slot = l.Partner[slot ^ 1];
  } while (slot != 0);
  return count == l.K;
}

template <int k, class TTour>
bool KOptFeasible(const TTour& tour, const int32_t* t) {
  std::array<int8_t, KOptMaxDepth> order{};
  return KOptWalk(KOptLayOutOf<k>(tour, t), order);
}

// Carries out a feasible move as reversals of runs of segments, found by a
// breadth-first search over the arrangements of the k segments (at most
// 4! * 2^4 for k = 5). move2(a, b, c, d) must replace the tour edges a-b
// and c-d by a-c and b-d, b following a as d follows c.
class TKOptExecutor {
 public:
  template <class TTour, class FMove2>
  void Execute(const TTour& tour, const int32_t* t, int k, FMove2&& move2) {
    const TKOptLayout l = KOptLayOut(tour, t, k);
    std::array<int8_t, KOptMaxDepth> target{};
    KOptWalk(l, target);
    // Arrangement codes: 4 bits for each of the places 1..k-1 (place 0 is
    // segment 0 forward throughout).
    auto encode = [k](const std::array<int8_t, KOptMaxDepth>& a) {
      uint32_t code = 0;
      for (int i = 1; i < k; ++i) code = code << 4 | static_cast<uint32_t>(a[i]);
      return code;
    };
    auto decode = [k](uint32_t code) {
      std::array<int8_t, KOptMaxDepth> a{};
      for (int i = k - 1; i >= 1; --i, code >>= 4) a[i] = static_cast<int8_t>(code & 15);
      return a;
    };
    auto reverse = [](std::array<int8_t, KOptMaxDepth>& a, int i, int j) {
      for (int x = i, y = j; x < y; ++x, --y) std::swap(a[x], a[y]);
      for (int m = i; m <= j; ++m) a[m] ^= 1;
    };
    std::array<int8_t, KOptMaxDepth> start{};
    for (int i = 0; i < k; ++i) start[i] = static_cast<int8_t>(2 * i);
    const uint32_t goal = encode(target);
    // The reversals depend on the arrangement alone: planned once each.
    std::vector<uint8_t>& steps = Plans[k][goal];
    if (steps.empty()) {
      if (Seen.empty()) {
        Seen.assign(1u << 4 * (KOptMaxDepth - 1), 0);
        From.assign(Seen.size(), 0);
        Op.assign(Seen.size(), 0);
      }
      if (++Stamp == 0) {
        std::fill(Seen.begin(), Seen.end(), 0);
        Stamp = 1;
      }
      Frontier.clear();
      Frontier.push_back(encode(start));
      Seen[Frontier[0]] = Stamp;
      for (size_t f = 0; f < Frontier.size() && Seen[goal] != Stamp; ++f) {
        const std::array<int8_t, KOptMaxDepth> a = decode(Frontier[f]);
        for (int i = 1; i < k; ++i)
          for (int j = i; j < k; ++j) {
            std::array<int8_t, KOptMaxDepth> b = a;
            reverse(b, i, j);
            const uint32_t code = encode(b);
            if (Seen[code] == Stamp) continue;
            Seen[code] = Stamp;
            From[code] = Frontier[f];
            Op[code] = static_cast<uint8_t>(i << 4 | j);
            Frontier.push_back(code);
          }
      }
      for (uint32_t code = goal; code != Frontier[0]; code = From[code]) steps.push_back(Op[code]);
    }
    std::array<int8_t, KOptMaxDepth> a = start;
    // A segment walked forward (even code) is entered at its head, slot
    // 2s; walked backward at its tail, slot 2s + 1: the code is the slot.
    auto first = [&l](int8_t e) { return l.SlotNode[e]; };
    auto last = [&l](int8_t e) { return l.SlotNode[e ^ 1]; };
    for (size_t s = steps.size(); s-- > 0;) {
      const int i = steps[s] >> 4, j = steps[s] & 15;
      move2(last(a[i - 1]), first(a[i]), last(a[j]), first(a[(j + 1) % k]));
      reverse(a, i, j);
    }
  }

 private:
  std::vector<uint32_t> Seen, From;
  std::vector<uint8_t> Op;
  std::vector<uint32_t> Frontier;
  uint32_t Stamp = 0;
  // Plans[k][arrangement]: the reversals, last first; filled as met. A
  // map: of the 2^16 codes at k = 5 only 384 arrangements can occur, and a
  // table of them all cost 1.5 MB and 2.5% of a one-second run on
  // usa13509, built again for every stretch.
  std::array<std::unordered_map<uint32_t, std::vector<uint8_t>>, KOptMaxDepth + 1> Plans;
};

// The search from one tour edge t1-t2 (the first to go), depth-first over
// the candidate lists with Breadth[i] candidates for the node that gains an
// edge at level i. First: stop at the first improving move; otherwise the
// best. Best.Gain is the least gain that counts (set it before).
template <class TTour>
class TKOptSearch {
 public:
  TKOptSearch(const TImproveData& data, const TTour& tour) : Data(data), Tour(tour) {}
  int Depth = KOptMaxDepth;
  std::array<int32_t, KOptMaxDepth> Breadth{5, 5, 3, 2, 1};
  bool First = true;
  TKOptMove Best;
  // With Chain set, the feasible move of full depth with the largest gain
  // before its closing edge (at least Chain->Gain) goes there: a step of a
  // Lin-Kernighan chain, which removes that closing edge again next.
  TKOptMove* Chain = nullptr;
  // The tour's edge lengths, when the caller keeps them; else measured.
  const TTourLengths* Lengths = nullptr;

  // gain: the lengths removed so far less those added, t1-t2 included (its
  // length when the search starts from the tour as it is).
  bool From(int32_t t1, int32_t t2, double gain) {
    if (Data.Fixed(t1, t2)) return false;
    T[0] = t1;
    T[1] = t2;
    RemovedKey[0] = EdgeKey(t1, t2);
    return Level<1>(gain);
  }
  bool From(int32_t t1, int32_t t2) { return From(t1, t2, Data.Dist(t1, t2)); }

 private:
  const TImproveData& Data;
  const TTour& Tour;
  std::array<int32_t, 2 * KOptMaxDepth> T{};

  // The removed and added edges so far as keys, compared all at once
  // without early exits: with i known at compile time the loops unroll,
  // and no exit is left to mispredict. RemovedKey[j] is T[2j]-T[2j+1],
  // AddedKey[j] T[2j-1]-T[2j].
  std::array<uint64_t, KOptMaxDepth> RemovedKey{}, AddedKey{};
  static uint64_t EdgeKey(int32_t a, int32_t b) {
    const uint64_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
    // Ordered by arithmetic: a comparison and a branch would mispredict.
    const uint64_t swap = (x ^ y) & (0 - static_cast<uint64_t>(x > y));
    return (x ^ swap) << 32 | (y ^ swap);
  }
  bool Removed(int i, int32_t a, int32_t b) const {
    const uint64_t key = EdgeKey(a, b);
    bool hit = false;
    for (int j = 0; j < i; ++j) hit |= RemovedKey[j] == key;
    return hit;
  }
  bool Added(int i, int32_t a, int32_t b) const {
    const uint64_t key = EdgeKey(a, b);
    bool hit = false;
    for (int j = 1; j < i; ++j) hit |= AddedKey[j] == key;
    return hit;
  }
  // Both sides looked at, without a branch between them.
  bool TourEdge(int32_t a, int32_t b) const { return (Tour.Next(a) == b) | (Tour.Prev(a) == b); }
  double TourDist(int32_t a, int32_t b) const { return Lengths ? Lengths->Of(a, b) : Data.Dist(a, b); }

  // I edges removed so far; g: their lengths less those of the I - 1 added.
  // A function for each level: the tests on the level and the loops over
  // the removed and added edges are then the same at each branch, which
  // the processor predicts where one function for all levels mispredicted.
  template <int I>
  bool Level(double g) {
    const int32_t last = T[2 * I - 1];
    if (I >= 2 && Data.MayGain(last, T[0], g, Best.Gain) && !TourEdge(last, T[0]) && !Added(I, last, T[0])) {
      const double gain = g - Data.Dist(last, T[0]);
      if (gain > Best.Gain && KOptFeasible<I>(Tour, T.data())) {
        Best.K = I;
        Best.Gain = gain;
        Best.T = T;
        if (First) return true;
      }
    }
    if (I == Depth) {
      if (Chain && g > Chain->Gain && !TourEdge(last, T[0]) && !Added(I, last, T[0]) &&
          KOptFeasible<I>(Tour, T.data())) {
        Chain->K = I;
        Chain->Gain = g;
        Chain->T = T;
      }
      return false;
    }
    if constexpr (I < KOptMaxDepth) {
      const int32_t* near = &Data.Near[static_cast<size_t>(last) * Data.NearCount];
      const double* nearDist = Data.NearDistOf(last);
      const int32_t breadth = std::min<int32_t>(Breadth[I - 1], Data.NearCount);
      const int32_t lastNext = Tour.Next(last), lastPrev = Tour.Prev(last);
      for (int32_t m = 0; m < breadth; ++m) {
        const int32_t c = near[m];
        const double gy = g - nearDist[m];
        // One branch for the three tests: whether c is a tour neighbour of
        // last is a coin toss.
        if ((gy <= Data.MinGain) | (c == lastNext) | (c == lastPrev) | Added(I, last, c)) continue;
        for (const int32_t c2 : {Tour.Next(c), Tour.Prev(c)}) {
          if (Data.Fixed(c, c2) || Removed(I, c, c2)) continue;
          T[2 * I] = c;
          T[2 * I + 1] = c2;
          AddedKey[I] = EdgeKey(last, c);
          RemovedKey[I] = EdgeKey(c, c2);
          if (Level<I + 1>(gy + TourDist(c, c2))) return true;
        }
      }
    }
    return false;
  }
};
