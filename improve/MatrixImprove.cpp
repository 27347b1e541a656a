#include "improve/MatrixImprove.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "improve/SplitMix.h"
#include "solver/Clock.h"

namespace {

// Candidates: each node's nearest this many in the matrix.
constexpr int32_t Nearest = 10;
// Or-opt moves segments of up to this many nodes.
constexpr int32_t SegmentMost = 3;
// An open path is searched as a closed tour whose edge from its end back to
// its start is so short that no move takes it out.
constexpr int64_t Fixed = -(int64_t(1) << 40);

class MatrixSearch {
 public:
  MatrixSearch(const EdgeMatrix& matrix, std::vector<int32_t> route, bool closed)
      : M(matrix), N(static_cast<int32_t>(route.size())), Tour(std::move(route)), Pos(Tour.size()) {
    if (!closed) {
      FixedA = Tour.front();
      FixedB = Tour.back();
    }
    Renumber(0, N - 1);
    FindNearest();
    Length = 0;
    for (int32_t i = 0; i < N; ++i) Length += D(Tour[i], Tour[(i + 1) % N]);
  }

  int64_t D(int32_t a, int32_t b) const {
    if ((a == FixedA && b == FixedB) || (a == FixedB && b == FixedA)) return Fixed;
    return M.At(a, b);
  }
  int32_t Succ(int32_t a) const { return Tour[(Pos[a] + 1) % N]; }
  int32_t Pred(int32_t a) const { return Tour[(Pos[a] + N - 1) % N]; }

  // Local search from the queued nodes until no move shortens the tour.
  void Search() {
    while (!Queue.empty()) {
      const int32_t a = Queue.back();
      Queue.pop_back();
      Queued[a] = false;
      while (TwoOpt(a) || OrOpt(a)) {
      }
    }
  }

  void QueueAll() {
    for (int32_t i = N - 1; i >= 0; --i) Push(Tour[i]);
  }

  // Swaps two neighbouring segments between three random places (a double
  // bridge): a b..c d..e f becomes a d..e b..c f. Places anywhere in the
  // tour, not near each other: on clustered sets (the first 1000 cities of
  // usa13509) swaps within 50 places stalled 9% above what swaps anywhere
  // reach with a tenth of the kicks.
  void Perturb(uint64_t& state) {
    if (N < 8) return;
    int32_t cut[3];
    do {
      for (int32_t& c : cut) c = static_cast<int32_t>(SplitMix(state++) % static_cast<uint64_t>(N));
      std::sort(cut, cut + 3);
    } while (cut[0] == cut[1] || cut[1] == cut[2]);
    const int32_t p = cut[0], mid = cut[1], end = cut[2];
    const int32_t a = Tour[p], b = Tour[p + 1], c = Tour[mid], d = Tour[mid + 1], e = Tour[end],
                  f = Tour[(end + 1) % N];
    Length += D(a, d) + D(e, b) + D(c, f) - D(a, b) - D(c, d) - D(e, f);
    std::rotate(Tour.begin() + p + 1, Tour.begin() + mid + 1, Tour.begin() + end + 1);
    Renumber(p + 1, end);
    for (const int32_t node : {a, b, c, d, e, f}) Push(node);
  }

  const EdgeMatrix& M;
  const int32_t N;
  std::vector<int32_t> Tour, Pos;
  int64_t Length = 0;
  int32_t FixedA = -1, FixedB = -1;

 private:
  std::vector<int32_t> Near;  // N * near nodes, nearest first
  int32_t NearCount = 0;
  std::vector<int32_t> Queue;
  std::vector<bool> Queued;

  void Push(int32_t a) {
    if (Queued.empty()) Queued.assign(static_cast<std::size_t>(N), false);
    if (!Queued[a]) {
      Queued[a] = true;
      Queue.push_back(a);
    }
  }

  void Renumber(int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) Pos[Tour[i]] = i;
  }

  void FindNearest() {
    NearCount = std::min(Nearest, N - 1);
    Near.assign(static_cast<std::size_t>(N) * NearCount, 0);
    std::vector<std::pair<int32_t, int32_t>> row(static_cast<std::size_t>(N));
    for (int32_t a = 0; a < N; ++a) {
      row.clear();
      for (int32_t b = 0; b < N; ++b)
        if (b != a) row.emplace_back(M.At(a, b), b);
      std::partial_sort(row.begin(), row.begin() + NearCount, row.end());
      for (int32_t k = 0; k < NearCount; ++k)
        Near[static_cast<std::size_t>(a) * NearCount + k] = row[k].second;
    }
  }

  // Reverses the tour between places i and j (i <= j, or the part outside
  // them when that is the one in one piece): the same cycle either way.
  void Reverse(int32_t i, int32_t j) {
    if (i <= j) {
      std::reverse(Tour.begin() + i, Tour.begin() + j + 1);
      Renumber(i, j);
    } else {
      std::reverse(Tour.begin() + j + 1, Tour.begin() + i);
      Renumber(j + 1, i - 1);
    }
  }

  // 2-opt: for a's edge to its successor (and to its predecessor), a
  // nearer candidate c takes its place.
  bool TwoOpt(int32_t a) {
    for (int32_t dir = 0; dir < 2; ++dir) {
      const int32_t b = dir == 0 ? Succ(a) : Pred(a);
      const int64_t ab = D(a, b);
      for (int32_t k = 0; k < NearCount; ++k) {
        const int32_t c = Near[static_cast<std::size_t>(a) * NearCount + k];
        const int64_t ac = D(a, c);
        if (ac >= ab) break;
        const int32_t e = dir == 0 ? Succ(c) : Pred(c);
        if (c == b || e == a) continue;
        const int64_t gain = ab + D(c, e) - ac - D(b, e);
        if (gain <= 0) continue;
        // dir 0: a b ... c e -> a c ... b e (b .. c reversed);
        // dir 1: e c ... b a -> e b ... c a (c .. b reversed).
        if (dir == 0)
          Reverse(Pos[b], Pos[c]);
        else
          Reverse(Pos[c], Pos[b]);
        Length -= gain;
        for (const int32_t node : {a, b, c, e}) Push(node);
        return true;
      }
    }
    return false;
  }

  // Or-opt: the segment that starts at a (forward, up to SegmentMost
  // nodes) moves, either way round, between a candidate c of its ends and
  // c's successor.
  bool OrOpt(int32_t a) {
    const int32_t i = Pos[a];
    for (int32_t len = 1; len <= SegmentMost && len <= N - 3; ++len) {
      if (i + len > N) break;  // segments do not wrap
      const int32_t last = Tour[i + len - 1];
      const int32_t p = Pred(a), x = Succ(last);
      const int64_t removed = D(p, a) + D(last, x) - D(p, x);
      if (removed <= 0) continue;
      for (int32_t end = 0; end < 2; ++end) {
        const int32_t from = end == 0 ? a : last;
        for (int32_t k = 0; k < NearCount; ++k) {
          const int32_t c = Near[static_cast<std::size_t>(from) * NearCount + k];
          if (D(from, c) >= removed) break;
          const int32_t pc = Pos[c];
          if (pc >= i && pc < i + len) continue;
          // Between c and its successor, or its predecessor and c.
          for (int32_t side = 0; side < 2; ++side) {
            const int32_t u = side == 0 ? c : Pred(c), v = side == 0 ? Succ(c) : c;
            if (u == last || v == a || (Pos[u] >= i && Pos[u] < i + len) || (Pos[v] >= i && Pos[v] < i + len))
              continue;
            const int64_t forward = D(u, a) + D(last, v) - D(u, v);
            const int64_t backward = D(u, last) + D(a, v) - D(u, v);
            const bool flip = backward < forward;
            const int64_t gain = removed - std::min(forward, backward);
            if (gain <= 0) continue;
            MoveSegment(i, len, v, flip);
            Length -= gain;
            for (const int32_t node : {a, last, p, x, u, v}) Push(node);
            return true;
          }
        }
      }
    }
    return false;
  }

  // Moves Tour[i .. i+len) to just before node v (reversed when flip).
  void MoveSegment(int32_t i, int32_t len, int32_t v, bool flip) {
    const int32_t pv = Pos[v];
    if (pv > i) {
      // ... S X v ...  ->  ... X S v ...
      std::rotate(Tour.begin() + i, Tour.begin() + i + len, Tour.begin() + pv);
      if (flip) std::reverse(Tour.begin() + pv - len, Tour.begin() + pv);
      Renumber(i, pv - 1);
    } else {
      // ... v X S ...  ->  ... S v X ...
      std::rotate(Tour.begin() + pv, Tour.begin() + i, Tour.begin() + i + len);
      if (flip) std::reverse(Tour.begin() + pv, Tour.begin() + pv + len);
      Renumber(pv, i + len - 1);
    }
  }
};

}  // namespace

ImproveOutcome ImproveMatrixRoute(std::vector<int32_t>& route, const EdgeMatrix& matrix,
                                  const ImproveOptions& options) {
  const SteadyClock::time_point start = SteadyClock::now();
  const auto reached = [&options](int64_t length) {
    return options.TargetLength > 0 && static_cast<double>(length) <= options.TargetLength;
  };
  if (reached(MatrixRouteLength(matrix, route, options.Closed))) return ImproveOutcome::Stopped;
  if (route.size() < 4) return ImproveOutcome::Finished;
  const int32_t first = route.front();
  MatrixSearch search(matrix, route, options.Closed);
  const auto stopped = [&options] { return options.Stop && options.Stop->load(std::memory_order_relaxed); };
  const auto elapsed = [&start] { return SecondsSince(start); };
  const int64_t open = options.Closed ? 0 : Fixed;
  search.QueueAll();
  search.Search();
  ImproveOutcome outcome = ImproveOutcome::Finished;
  const bool byCount = options.Kicks >= 0;
  const bool timed = options.Seconds > 0;
  std::vector<int32_t> best = search.Tour;
  int64_t bestLength = search.Length;
  uint64_t state = SplitMix(options.Seed);
  double nextReport = 0.1;
  for (int64_t kick = 0; byCount ? kick < options.Kicks : timed; ++kick) {
    if (stopped() || reached(bestLength - open)) {
      outcome = ImproveOutcome::Stopped;
      break;
    }
    if (timed && (kick & 15) == 0) {
      const double now = elapsed();
      if (now >= options.Seconds) {
        if (byCount) outcome = ImproveOutcome::TimeUp;
        break;
      }
      if (options.Progress && now >= nextReport) {
        options.Progress(now, static_cast<double>(bestLength - open));
        nextReport = now + 0.1;
      }
    } else if (options.Progress && (kick & 255) == 0 && elapsed() >= nextReport) {
      options.Progress(elapsed(), static_cast<double>(bestLength - open));
      nextReport = elapsed() + 0.1;
    }
    search.Perturb(state);
    search.Search();
    if (search.Length <= bestLength) {
      bestLength = search.Length;
      best = search.Tour;
    } else {
      search.Tour = best;
      for (int32_t k = 0; k < search.N; ++k) search.Pos[search.Tour[k]] = k;
      search.Length = bestLength;
    }
  }
  // Back to a route from its first node; an open path's fixed edge (its
  // end back to its start) is the cycle's edge that is dropped.
  std::rotate(best.begin(), std::find(best.begin(), best.end(), first), best.end());
  if (!options.Closed && best.back() != search.FixedB) std::reverse(best.begin() + 1, best.end());
  if (MatrixRouteLength(matrix, best, options.Closed) <= MatrixRouteLength(matrix, route, options.Closed))
    route = std::move(best);
  if (options.Progress)
    options.Progress(elapsed(), static_cast<double>(MatrixRouteLength(matrix, route, options.Closed)));
  return outcome;
}

int64_t MatrixDefaultKicks(int32_t nodeCount) { return std::max<int64_t>(nodeCount, 0) * 2; }
