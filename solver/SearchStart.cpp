// The first upper bound of the exact search, in the scaled units of
// SearchScratch (SearchBounds.cpp).
#include "solver/SearchStart.h"

#include <algorithm>
#include <vector>

namespace {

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
  ImprovePath(s, t, stride);
  double length = PathLength(s, t, stride);
  const int32_t kicks = m >= KickFrom ? KicksPerNode * m : 0;
  std::vector<int32_t>& trial = s.Trial;
  uint64_t state = 0x9e3779b97f4a7c15ull;  // fixed: the same kicks on every run
  const auto below = [&](int32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(n));
  };
  for (int32_t kick = 0; kick < kicks; ++kick) {
    // Cuts before positions a < b < c in 1..m+1: a..b-1 and b..c-1 swap places.
    int32_t cut[3] = {1 + below(m + 1), 1 + below(m + 1), 1 + below(m + 1)};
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

