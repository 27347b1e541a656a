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

#include <algorithm>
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

// Dominated partial paths (SearchTwins.h). A crossing mask holds a bit for
// every test x -> y the search can make from a node (local 0..Free) to a
// free node: set when the edge x -> y crosses an edge of the partial path,
// EdgesCross called exactly as the search calls it. Only the tests of the
// node's completions are compared: from the end or a free node to a free
// node (the edge to the last node is never tested).
namespace {

// A search keeps partial paths from MemoFrom free nodes on, and only once
// it has visited DominanceAfter search nodes: most searches end long before
// that, and the crossing masks would cost them more than they save. The
// table grows with the search (a power of two of buckets): at K = 20 on the
// mixed-scale bench set, the search of 18 free nodes took 12.7 s with
// 8192 buckets, 3.9 s with 65536.
constexpr int32_t MemoFrom = 12;
constexpr int32_t MemoWays = 4;

// Searches of more than 32 nodes (free ones and the two ends): their
// crossing masks are long and their search nodes dear.
bool LargeSearch(const SearchScratch& s) { return s.Free + 2 > 32; }

// A large search's crossing mask takes up to 64 words: 1024 buckets keep
// the table near 2 MB (a drilling board's search of 58 free nodes took
// 0.3 s with them, 0.5 s with 65536, most of it clearing 120 MB).
int32_t MemoBuckets(const SearchScratch& s) {
  return 1 << std::min(LargeSearch(s) ? 10 : 16, std::max(8, s.Free - 2));
}

void SetRow(uint64_t* mask, int32_t offset, uint64_t bits) {
  const int32_t word = offset >> 6, shift = offset & 63;
  mask[word] |= bits << shift;
  if (shift != 0 && (bits >> (64 - shift)) != 0) mask[word + 1] |= bits >> (64 - shift);
}

// The tests x -> y that the edge p -> q (node indices) fails, ORed into mask.
void AddCrossings(const SearchScratch& s, int32_t p, int32_t q, int32_t stride, uint64_t* mask) {
  for (int32_t x = 0; x <= s.Free; ++x)
    for (int32_t y = 1; y <= s.Free; ++y)
      if (x != y && EdgesCross(s.Node[x], s.Node[y], p, q)) {
        const int32_t bit = x * stride + y;
        mask[bit >> 6] |= uint64_t{1} << (bit & 63);
      }
}

const uint64_t* CrossRow(SearchScratch& s, int32_t p, int32_t q, int32_t stride) {
  const size_t edge = static_cast<size_t>(p) * stride + q;
  uint64_t* row = &s.CrossRows[edge * s.MaskWords];
  if (!s.CrossRowReady[edge]) {
    std::fill(row, row + s.MaskWords, 0);
    AddCrossings(s, s.Node[p], s.Node[q], stride, row);
    s.CrossRowReady[edge] = 1;
  }
  return row;
}

}  // namespace

int64_t DominanceAfter = 50000;

void StartMemo(SearchScratch& s, const inar& path, int32_t depth0, int32_t stride) {
  s.Memo = s.Free >= MemoFrom && stride <= 64;  // a set holds local indices 1..Free as bits
  s.MemoReady = false;
  s.Visits = 0;
  s.FixedPath = &path;
  s.FixedDepth = depth0;
}

namespace {

// The memo's buffers and the masks of the path the search is on, from
// s.LocalPath[0..level].
void ReadyMemo(SearchScratch& s, int32_t level, int32_t stride) {
  const int32_t words = (stride * stride + 63) / 64;
  s.MaskWords = words;
  const size_t entries = static_cast<size_t>(MemoBuckets(s)) * MemoWays;
  if (s.Memos.size() < entries) s.Memos.resize(entries);
  if (s.MemoMasks.size() < entries * words) s.MemoMasks.resize(entries * words);
  s.CrossRows.resize(static_cast<size_t>(stride) * stride * words);
  s.CrossRowReady.assign(static_cast<size_t>(stride) * stride, 0);
  s.Blocked.assign(static_cast<size_t>(s.Free + 2) * words, 0);
  s.PlacedSet.assign(s.Free + 2, 0);
  s.Relevant.resize(words);
  const inar& path = *s.FixedPath;
  for (int32_t j = 0; j < s.FixedDepth; ++j) AddCrossings(s, path[j], path[j + 1], stride, s.Blocked.data());
  for (int32_t j = 1; j < level; ++j) {
    const uint64_t* row = CrossRow(s, s.LocalPath[j - 1], s.LocalPath[j], stride);
    for (int32_t w = 0; w < words; ++w) s.Blocked[j * words + w] = s.Blocked[(j - 1) * words + w] | row[w];
    s.PlacedSet[j] = s.PlacedSet[j - 1] | uint64_t{1} << s.LocalPath[j];
  }
  ++s.MemoRun;
  s.MemoReady = true;
}

}  // namespace

bool Dominated(SearchScratch& s, int32_t level, int32_t prev, int32_t u, Extended length, int32_t stride,
               bool check) {
  if (!s.MemoReady) {
    // In a large search a search node's tree bounds cost tens of microseconds
    // and the masks pay sooner, so they start after a fifth of the visits:
    // the searches of a drilling board at K = 60 took 1.3 s of CPU instead
    // of 1.8, usa13509's 0.95 instead of 0.98, fnl4461's 0.3% more
    // instructions (after a tenth, 1% more; after a fiftieth, 10% more time).
    const int64_t after = LargeSearch(s) ? DominanceAfter / 5 : DominanceAfter;
    if (s.Visits++ < after) return false;
    ReadyMemo(s, level, stride);
  }
  const int32_t words = s.MaskWords;
  uint64_t* blocked = &s.Blocked[static_cast<size_t>(level) * words];
  const uint64_t* before = blocked - words;
  const uint64_t* row = CrossRow(s, prev, u, stride);
  for (int32_t w = 0; w < words; ++w) blocked[w] = before[w] | row[w];
  const uint64_t placed = s.PlacedSet[level] = s.PlacedSet[level - 1] | uint64_t{1} << u;
  if (!check) return false;
  const uint64_t all = ((uint64_t{1} << (s.Free + 1)) - 1) & ~uint64_t{1};  // local 1..Free
  const uint64_t free = all & ~placed;
  uint64_t* relevant = s.Relevant.data();
  std::fill(relevant, relevant + words, 0);
  SetRow(relevant, u * stride, free);
  for (uint64_t f = free; f; f &= f - 1) SetRow(relevant, __builtin_ctzll(f) * stride, free);
  for (int32_t w = 0; w < words; ++w) blocked[w] &= relevant[w];  // only these matter below
  const uint64_t key = (placed * 0x9e3779b97f4a7c15ull) ^ (static_cast<uint64_t>(u) * 0xc2b2ae3d27d4eb4full);
  const size_t bucket = static_cast<size_t>((key >> 40) & (MemoBuckets(s) - 1)) * MemoWays;
  for (int32_t way = 0; way < MemoWays; ++way) {
    const SearchScratch::Placed& e = s.Memos[bucket + way];
    if (e.Run != s.MemoRun || e.Set != placed || e.End != u || !(e.Length <= length)) continue;
    const uint64_t* mask = &s.MemoMasks[(bucket + way) * words];
    bool covered = true;
    for (int32_t w = 0; w < words && covered; ++w) covered = (mask[w] & ~blocked[w]) == 0;
    if (covered) return true;
  }
  // Stored over a slot of another run, or of a partial path this one
  // dominates, or else in turn.
  int32_t slot = -1;
  for (int32_t way = 0; way < MemoWays && slot < 0; ++way) {
    const SearchScratch::Placed& e = s.Memos[bucket + way];
    if (e.Run != s.MemoRun) slot = way;
  }
  for (int32_t way = 0; way < MemoWays && slot < 0; ++way) {
    const SearchScratch::Placed& e = s.Memos[bucket + way];
    if (e.Set != placed || e.End != u || !(length <= e.Length)) continue;
    const uint64_t* mask = &s.MemoMasks[(bucket + way) * words];
    bool covers = true;
    for (int32_t w = 0; w < words && covers; ++w) covers = (blocked[w] & ~mask[w]) == 0;
    if (covers) slot = way;
  }
  if (slot < 0) slot = static_cast<int32_t>(s.MemoVictim++ % MemoWays);
  s.Memos[bucket + slot] = {placed, u, s.MemoRun, length};
  std::copy(blocked, blocked + words, &s.MemoMasks[(bucket + slot) * words]);
  return false;
}
