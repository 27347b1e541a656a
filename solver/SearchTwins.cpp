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
  s.RowsReady = false;
  s.PrefixLength.resize(stride);
  s.MemoReady = false;
  s.Visits = 0;
  s.FixedPath = &path;
  s.FixedDepth = depth0;
}

namespace {

// The crossing rows of the search's local edges (made on first use) and
// the row of its fixed path.
void ReadyRows(SearchScratch& s, int32_t stride) {
  if (s.RowsReady) return;
  const int32_t words = (stride * stride + 63) / 64;
  s.MaskWords = words;
  s.CrossRows.resize(static_cast<size_t>(stride) * stride * words);
  s.CrossRowReady.assign(static_cast<size_t>(stride) * stride, 0);
  s.FixedRow.assign(words, 0);
  s.Relevant.resize(words);
  const inar& path = *s.FixedPath;
  for (int32_t j = 0; j < s.FixedDepth; ++j) AddCrossings(s, path[j], path[j + 1], stride, s.FixedRow.data());
  s.RowsReady = true;
}

// The memo's buffers and the masks of the path the search is on, from
// s.LocalPath[0..level].
void ReadyMemo(SearchScratch& s, int32_t level, int32_t stride) {
  ReadyRows(s, stride);
  const int32_t words = s.MaskWords;
  const size_t entries = static_cast<size_t>(MemoBuckets(s)) * MemoWays;
  if (s.Memos.size() < entries) s.Memos.resize(entries);
  if (s.MemoMasks.size() < entries * words) s.MemoMasks.resize(entries * words);
  s.Blocked.assign(static_cast<size_t>(s.Free + 2) * words, 0);
  s.PlacedSet.assign(s.Free + 2, 0);
  std::copy(s.FixedRow.begin(), s.FixedRow.end(), s.Blocked.begin());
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

// Reordered partial paths (SearchTwins.h).
//
// Let the node's path be p_0 .. p_k = u after the fixed path, l its length
// as the search summed it, and q_0 .. q_k = u another order of the same
// nodes (q_0 = p_0), l' its length summed the same way. A completion C adds
// n = (free nodes left) + 1 distances, in n roundings of sums of
// non-negative terms, each within 2^-64 relative (subnormal sums are
// exact), so with R the exact sum of C's distances the total of the path
// through p and C lies in [(l + R)(1 - v)^n, (l + R)(1 + v)^n], v = 2^-64,
// and likewise through q with l'. Only completions whose total is below
// the best length B matter (the others cannot be recorded, and one equal to
// B follows the path that set B), so l + R < B (1 - v)^-n. Then
// l - l' >= (2n + 1) v B makes the total through q strictly smaller
// (to first order the gap needed is 2 n v B; the 1 covers the rest while
// n v < 2^-50). The test below asks for (2n + 4) v B, computed in
// extended: the difference rounds by 2^-64 relative at most, the product
// too, and 3 v B more covers both.
//
// The path through q and C is one the search would accept: q itself passes
// every crossing test the search makes along it (against the fixed path and
// its own earlier edges), and every test of C against q's edges is passed
// where C passes it against p's (each edge of q fails only tests that some
// edge of p or the fixed path fails); C's tests against the fixed path and
// its own edges are the same. So the path through p and C is strictly
// longer than an acceptable path and is not the first shortest one; the
// search only has to keep that path (see SearchPath), whichever comes
// first in the order of tries.
namespace {

// Whether q[from .. k] passes the search's crossing tests: each edge
// q_t -> q_t+1 (t >= from) against the fixed path and the edges before it,
// and whether q's edges from 'from' on fail no relevant test that the
// path's blocked tests do not already hold.
bool Acceptable(SearchScratch& s, const int32_t* q, int32_t from, int32_t k, const uint64_t* blocked,
                const uint64_t* relevant, int32_t stride) {
  const int32_t words = s.MaskWords;
  for (int32_t t = from; t < k; ++t) {
    const int32_t bit = q[t] * stride + q[t + 1];
    const uint64_t mask = uint64_t{1} << (bit & 63);
    if (s.FixedRow[bit >> 6] & mask) return false;
    for (int32_t j = 0; j < t; ++j)
      if (CrossRow(s, q[j], q[j + 1], stride)[bit >> 6] & mask) return false;
    const uint64_t* row = CrossRow(s, q[t], q[t + 1], stride);
    for (int32_t w = 0; w < words; ++w)
      if (row[w] & relevant[w] & ~blocked[w]) return false;
  }
  return true;
}

}  // namespace

int32_t ExchangeFrom = 12;

bool Exchangeable(SearchScratch& s, int32_t level, Extended best, int32_t stride) {
  const int32_t* p = s.LocalPath.data();
  const Extended* d = s.D.data();
  const int32_t k = level, u = p[k], v = p[k - 1];
  const int32_t n = s.Free - level + 1;
  const Extended length = s.PrefixLength[k];
  const Extended need = (2 * n + 4) * 0x1p-64L * best;
  const auto at = [&](int32_t a, int32_t b) { return d[a * stride + b]; };
  const Extended lastEdge = at(v, u);
  // The orders tried, each from position i - 1 on (i - 1 the last node
  // kept): 0 reverses p_i .. p_k-1, 1 moves p_i between p_k-1 and u, 2
  // moves p_k-1 between p_i-1 and p_i. Their gains are guesses in
  // rounded arithmetic; the lengths below decide.
  int32_t* q = nullptr;
  uint64_t* relevant = nullptr;
  uint64_t* blocked = nullptr;
  for (int32_t i = 1; i + 1 < k; ++i) {
    const int32_t a = p[i - 1], b = p[i], c = p[i + 1];
    const Extended removed = at(a, b) + lastEdge;
    for (int32_t kind = 0; kind < 3; ++kind) {
      Extended gain;
      if (kind == 0) {
        gain = removed - (at(a, v) + at(b, u));
      } else if (kind == 1) {
        if (c == v) continue;  // the same as reversing p_i, p_k-1
        gain = (removed + at(b, c)) - (at(a, c) + at(v, b) + at(b, u));
      } else {
        if (i + 2 >= k) continue;  // the same as reversing p_i, p_k-1
        gain = (removed + at(p[k - 2], v)) - (at(a, v) + at(v, b) + at(p[k - 2], u));
      }
      if (!(gain >= need)) continue;
      if (!q) {
        s.Exchanged.resize(stride);
        q = s.Exchanged.data();
      }
      std::copy(p, p + k + 1, q);
      if (kind == 0) {
        std::reverse(q + i, q + k);
      } else if (kind == 1) {
        std::copy(p + i + 1, p + k, q + i);
        q[k - 1] = b;
      } else {
        std::copy(p + i, p + k - 1, q + i + 1);
        q[i] = v;
      }
      Extended other = s.PrefixLength[i - 1];
      for (int32_t t = i - 1; t < k; ++t) other = at(q[t], q[t + 1]) + other;
      if (!(length - other >= need)) continue;
      if (!relevant) {
        ReadyRows(s, stride);
        const int32_t words = s.MaskWords;
        relevant = s.Relevant.data();  // Dominated's, free between its calls
        s.ExchangeBlocked.assign(s.FixedRow.begin(), s.FixedRow.end());
        blocked = s.ExchangeBlocked.data();
        uint64_t placed = 0;
        for (int32_t j = 0; j < k; ++j) {
          const uint64_t* row = CrossRow(s, p[j], p[j + 1], stride);
          for (int32_t w = 0; w < words; ++w) blocked[w] |= row[w];
          placed |= uint64_t{1} << p[j + 1];
        }
        const uint64_t all = ((uint64_t{1} << (s.Free + 1)) - 1) & ~uint64_t{1};
        const uint64_t free = all & ~placed;
        std::fill(relevant, relevant + words, 0);
        SetRow(relevant, u * stride, free);
        for (uint64_t f = free; f; f &= f - 1) SetRow(relevant, __builtin_ctzll(f) * stride, free);
      }
      if (Acceptable(s, q, i - 1, k, blocked, relevant, stride)) return true;
    }
  }
  return false;
}
