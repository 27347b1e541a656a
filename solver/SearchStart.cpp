// The first upper bound of the exact search, in the scaled units of
// SearchScratch (SearchBounds.cpp).
#include "solver/SearchStart.h"

#include <algorithm>
#include <vector>

namespace {

// The kicks' positions: a fixed sequence, so that every run of a search
// kicks alike and its bound is the same.
struct KickDraws {
  uint64_t State = 0x9e3779b97f4a7c15ull;
  int32_t Below(int32_t n) {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((State >> 33) % static_cast<uint64_t>(n));
  }
};

// 2-opt and or-opt moves on the path t (t[0] and t[m + 1] fixed) until
// neither helps.
void ImprovePath(const SearchScratch& s, std::vector<int32_t>& t, int32_t stride) {
  const int32_t m = s.Free;
  const auto d = [&](int32_t a, int32_t b) { return s.Dd[t[a] * stride + t[b]]; };
  constexpr double Gain = 1e-12;  // a move must gain this much (scaled), so the loop ends
  for (bool improved = true; improved;) {
    improved = false;
    for (int32_t i = 0; i + 2 <= m; ++i)
      for (int32_t j = i + 2; j <= m; ++j)
        if (d(i, j) + d(i + 1, j + 1) < d(i, i + 1) + d(j, j + 1) - Gain) {
          std::reverse(t.begin() + i + 1, t.begin() + j + 1);
          improved = true;
        }
    // Or-opt: move the run t[i..i+len-1] between t[j] and t[j+1], either way round.
    for (int32_t len = 1; len <= 3; ++len)
      for (int32_t i = 1; i + len - 1 <= m; ++i) {
        const int32_t e = i + len - 1;
        const double removeGain = d(i - 1, i) + d(e, e + 1) - d(i - 1, e + 1);
        for (int32_t j = 0; j <= m; ++j) {
          if (j >= i - 1 && j <= e) continue;
          const double addKeep = d(j, i) + d(e, j + 1) - d(j, j + 1);
          const double addFlip = d(j, e) + d(i, j + 1) - d(j, j + 1);
          if (std::min(addKeep, addFlip) < removeGain - Gain) {
            int32_t run[3];
            std::copy(t.begin() + i, t.begin() + e + 1, run);
            if (addFlip < addKeep) std::reverse(run, run + len);
            t.erase(t.begin() + i, t.begin() + e + 1);
            const int32_t at = j < i ? j + 1 : j + 1 - len;
            t.insert(t.begin() + at, run, run + len);
            improved = true;
            break;
          }
        }
      }
  }
}

double PathLength(const SearchScratch& s, const std::vector<int32_t>& t, int32_t stride) {
  double total = 0;
  for (int32_t k = 0; k <= s.Free; ++k) total += s.Dd[t[k] * stride + t[k + 1]];
  return total;
}

// Local search on a path with neighbour lists: 2-opt moves and moves of a
// run of one to three nodes (either way round) next to a near node, each
// tried only from nodes whose edges changed since they were last looked at.
// It reaches the same kind of optimum as ImprovePath in a fraction of the
// time, which is what lets the iterated search below take thousands of kicks.
class PathSearch {
 public:
  PathSearch(const SearchScratch& s, int32_t stride) : S(s), Stride(stride), M(s.Free) {
    const int32_t n = M + 2;
    Width = std::min(Near, n - 1);
    Neighbours.resize(static_cast<size_t>(n) * Width);
    std::vector<int32_t> order(n);
    for (int32_t a = 0; a < n; ++a) {
      for (int32_t b = 0; b < n; ++b) order[b] = b;
      std::swap(order[a], order[n - 1]);
      std::partial_sort(order.begin(), order.begin() + Width, order.end() - 1, [&](int32_t x, int32_t y) {
        return D(a, x) < D(a, y) || (D(a, x) == D(a, y) && x < y);
      });
      std::copy(order.begin(), order.begin() + Width, &Neighbours[static_cast<size_t>(a) * Width]);
    }
    Pos.resize(n);
    Queued.assign(n, 0);
  }

  // Local search from path t, every node queued.
  void Descend(std::vector<int32_t>& t) {
    for (int32_t i = 0; i < M + 2; ++i) Push(t[i]);
    Run(t);
  }

  // The double bridge of a path within a window: runs [a, b) and [b, c)
  // swap places, then the nodes at the six cut ends are looked at again.
  void Kick(std::vector<int32_t>& t, int32_t a, int32_t b, int32_t c) {
    Work.assign(t.begin() + a, t.begin() + c);
    std::copy(Work.begin() + (b - a), Work.end(), t.begin() + a);
    std::copy(Work.begin(), Work.begin() + (b - a), t.begin() + a + (c - b));
    for (const int32_t i : {a - 1, a, a + (c - b) - 1, a + (c - b), c - 1, c}) Push(t[i]);
    Run(t);
  }

 private:
  static constexpr int32_t Near = 8;
  static constexpr double Gain = 1e-12;  // a move must gain this much (scaled), so the search ends
  const SearchScratch& S;
  const int32_t Stride, M;
  int32_t Width = 0;
  std::vector<int32_t> Neighbours, Pos, Queue, Work;
  std::vector<char> Queued;

  double D(int32_t a, int32_t b) const { return S.Dd[a * Stride + b]; }
  void Push(int32_t v) {
    if (!Queued[v]) {
      Queued[v] = 1;
      Queue.push_back(v);
    }
  }

  void Run(std::vector<int32_t>& t) {
    for (int32_t i = 0; i < M + 2; ++i) Pos[t[i]] = i;
    while (!Queue.empty()) {
      const int32_t a = Queue.back();
      Queue.pop_back();
      Queued[a] = 0;
      if (TwoOpt(t, a) || MoveRun(t, a)) Push(a);
    }
  }

  // Reverses t[i..j] and notes the four nodes whose edges changed.
  void Reverse(std::vector<int32_t>& t, int32_t i, int32_t j) {
    Push(t[i - 1]);
    Push(t[i]);
    Push(t[j]);
    Push(t[j + 1]);
    std::reverse(t.begin() + i, t.begin() + j + 1);
    for (int32_t q = i; q <= j; ++q) Pos[t[q]] = q;
  }

  bool TwoOpt(std::vector<int32_t>& t, int32_t a) {
    const int32_t i = Pos[a];
    const int32_t* near = &Neighbours[static_cast<size_t>(a) * Width];
    // Successor side: edges (a, next a) and (c, next c) become (a, c) and
    // (next a, next c); predecessor side likewise.
    if (i <= M) {
      const double ab = D(a, t[i + 1]);
      for (int32_t r = 0; r < Width; ++r) {
        const int32_t c = near[r], j = Pos[c];
        const double ac = D(a, c);
        if (ac >= ab) break;
        if (j > M || j == i + 1 || j == i - 1) continue;
        if (ab + D(c, t[j + 1]) - ac - D(t[i + 1], t[j + 1]) > Gain) {
          Reverse(t, std::min(i, j) + 1, std::max(i, j));
          return true;
        }
      }
    }
    if (i >= 1) {
      const double za = D(t[i - 1], a);
      for (int32_t r = 0; r < Width; ++r) {
        const int32_t c = near[r], j = Pos[c];
        const double ac = D(a, c);
        if (ac >= za) break;
        if (j < 1 || j == i - 1 || j == i + 1) continue;
        if (za + D(t[j - 1], c) - ac - D(t[i - 1], t[j - 1]) > Gain) {
          Reverse(t, std::min(i, j), std::max(i, j) - 1);
          return true;
        }
      }
    }
    return false;
  }

  // Moves a run of one to three nodes that starts or ends at a between two
  // neighbours next to a near node, either way round.
  bool MoveRun(std::vector<int32_t>& t, int32_t a) {
    const int32_t at = Pos[a];
    for (int32_t len = 1; len <= 3; ++len)
      for (int32_t side = 0; side < (len == 1 ? 1 : 2); ++side) {
        const int32_t i = side == 0 ? at : at - len + 1;
        const int32_t e = i + len - 1;
        if (i < 1 || e > M) continue;
        const double removeGain = D(t[i - 1], t[i]) + D(t[e], t[e + 1]) - D(t[i - 1], t[e + 1]);
        if (removeGain <= Gain) continue;
        for (const int32_t end : {t[i], t[e]}) {
          const int32_t* near = &Neighbours[static_cast<size_t>(end) * Width];
          for (int32_t r = 0; r < Width; ++r) {
            const int32_t c = near[r], j0 = Pos[c];
            if (D(end, c) >= removeGain) break;
            // The edge (t[j], t[j + 1]) on either side of c, outside the run and its two edges.
            for (const int32_t j : {j0 - 1, j0}) {
              if (j < 0 || j > M || (j >= i - 1 && j <= e)) continue;
              const double base = D(t[j], t[j + 1]);
              const double keep = D(t[j], t[i]) + D(t[e], t[j + 1]) - base;
              const double flip = D(t[j], t[e]) + D(t[i], t[j + 1]) - base;
              if (std::min(keep, flip) < removeGain - Gain) {
                Relocate(t, i, e, j, flip < keep);
                return true;
              }
            }
          }
        }
      }
    return false;
  }

  void Relocate(std::vector<int32_t>& t, int32_t i, int32_t e, int32_t j, bool flip) {
    const int32_t len = e - i + 1;
    int32_t run[3];
    std::copy(t.begin() + i, t.begin() + e + 1, run);
    if (flip) std::reverse(run, run + len);
    Push(t[i - 1]);
    Push(t[e + 1]);
    Push(t[j]);
    Push(t[j + 1]);
    for (int32_t q = 0; q < len; ++q) Push(run[q]);
    t.erase(t.begin() + i, t.begin() + e + 1);
    const int32_t to = j < i ? j + 1 : j + 1 - len;
    t.insert(t.begin() + to, run, run + len);
    for (int32_t q = std::min(i, to); q <= std::max(e, to + len - 1); ++q) Pos[t[q]] = q;
  }
};

// The iterated local search of the larger searches: kicks within a window
// of the path (the double bridge of PathSearch::Kick), each followed by the
// local search, and the shorter path kept.
double IteratedLength(SearchScratch& s, std::vector<int32_t>& t, int32_t stride) {
  const int32_t m = s.Free;
  PathSearch search(s, stride);
  search.Descend(t);
  const std::vector<int32_t> start = t;
  double length = PathLength(s, t, stride);
  std::vector<int32_t>& trial = s.Trial;
  std::vector<int32_t> current;
  KickDraws draws;
  const int32_t kicks = IterateKicksPerNode * m;
  const int32_t window = std::min(KickWindow, m);
  for (int32_t run = 0; run < IterateRuns; ++run) {
    current = start;
    double currentLength = PathLength(s, current, stride);
    for (int32_t kick = 0; kick < kicks; ++kick) {
      const int32_t a = 1 + draws.Below(m), b = a + 1 + draws.Below(window), c = b + 1 + draws.Below(window);
      if (c > m + 1) continue;
      trial = current;
      search.Kick(trial, a, b, c);
      const double trialLength = PathLength(s, trial, stride);
      if (trialLength < currentLength) {
        currentLength = trialLength;
        current.swap(trial);
      }
    }
    if (currentLength < length) {
      length = currentLength;
      t = current;
    }
  }
  return length;
}

}  // namespace

// Nearest neighbour, then 2-opt and or-opt moves until neither helps; on
// larger sets, then a few kicks (a segment moved elsewhere, the double
// bridge of a path) each followed by the same moves, keeping the shortest.
// At K = 60 on fnl4461 the moves alone end 2 to 4% above the shortest path,
// and the search then records a path dozens of times on its way down.
double HeuristicLength(SearchScratch& s, int32_t last, int32_t stride) {
  const int32_t m = s.Free;
  std::vector<int32_t>& t = s.Tour;
  t.assign(m + 2, 0);
  std::vector<char> used(m + 2, 0);
  for (int32_t k = 1; k <= m; ++k) {
    int32_t best = -1;
    for (int32_t v = 1; v <= m; ++v)
      if (!used[v] && (best < 0 || s.Dd[t[k - 1] * stride + v] < s.Dd[t[k - 1] * stride + best])) best = v;
    used[best] = 1;
    t[k] = best;
  }
  t[m + 1] = last;
  if (m >= IterateFrom) return IteratedLength(s, t, stride);
  ImprovePath(s, t, stride);
  double length = PathLength(s, t, stride);
  const int32_t kicks = m >= KickFrom ? KicksPerNode * m : 0;
  std::vector<int32_t>& trial = s.Trial;
  KickDraws draws;
  for (int32_t kick = 0; kick < kicks; ++kick) {
    // Cuts before positions a < b < c in 1..m+1: a..b-1 and b..c-1 swap places.
    int32_t cut[3] = {1 + draws.Below(m + 1), 1 + draws.Below(m + 1), 1 + draws.Below(m + 1)};
    std::sort(cut, cut + 3);
    if (cut[0] == cut[1] || cut[1] == cut[2]) continue;
    trial.assign(t.begin(), t.begin() + cut[0]);
    trial.insert(trial.end(), t.begin() + cut[1], t.begin() + cut[2]);
    trial.insert(trial.end(), t.begin() + cut[0], t.begin() + cut[1]);
    trial.insert(trial.end(), t.begin() + cut[2], t.end());
    ImprovePath(s, trial, stride);
    const double trialLength = PathLength(s, trial, stride);
    if (trialLength < length) {
      length = trialLength;
      t.swap(trial);
    }
  }
  return length;
}
