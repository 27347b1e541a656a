// The epochs of a search side by side. The perturbations are local (a
// double bridge of short runs and the moves it sets off), so threads that
// start them in different stretches of one tour improve it in different
// places, and the merge keeps nearly all of their gains: on usa13509 the
// merged tour gained 0.95-1.04 of the two threads' gains summed in each
// epoch, against 0.7-0.8 when both threads perturbed anywhere (they found
// the same improvements). Two threads doing 60000 perturbations each in
// epochs of 10000 ended as short as one thread doing 120000 (seeds 1-2:
// 20048913 and 20045615 against 20056163 and 20051599), in as much CPU.
// A thread's start over again (one pass of the local search over the whole
// tour) and the merge are the price of each epoch.
#include "improve/SideBySide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "improve/Merge.h"
#include "improve/SplitMix.h"
#include "solver/Threads.h"

namespace {
// An epoch's length: about 10000 perturbations a thread on usa13509
// (13509 nodes), where 5000 or 20000 gave no shorter tours; at least
// MinEpochSeconds, where a local search pass and a merge would cost more
// than a tenth of it.
constexpr double EpochMicrosPerNode = 15;
constexpr double MinEpochSeconds = 0.05;
// Tours of this many nodes or more start with FirstEpochInRuns: below it
// the first local search is a small part of a run.
constexpr int32_t StretchFirstFrom = 20000;

// data with its ids renumbered so that `tour` (ids of data) becomes
// 0, 1, ..., N-1: the search starts from that order.
void Renumber(const TImproveData& data, const std::vector<int32_t>& tour, TImproveData& view) {
  const int32_t n = data.N;
  std::vector<int32_t> at(n);
  for (int32_t i = 0; i < n; ++i) at[tour[i]] = i;
  view.N = n;
  view.Metric = data.Metric;
  view.NearCount = data.NearCount;
  view.HasFixedEdge = data.HasFixedEdge;
  view.MinGain = data.MinGain;
  view.First = at[data.First];
  view.Last = at[data.Last];
  view.X.resize(n);
  view.Y.resize(n);
  view.Near.resize(data.Near.size());
  view.NearDist.resize(data.NearDist.size());
  const size_t k = static_cast<size_t>(data.NearCount);
  for (int32_t i = 0; i < n; ++i) {
    const size_t id = static_cast<size_t>(tour[i]);
    view.X[i] = data.X[id];
    view.Y[i] = data.Y[id];
    for (size_t j = 0; j < k; ++j) {
      view.Near[i * k + j] = at[data.Near[id * k + j]];
      view.NearDist[i * k + j] = data.NearDist[id * k + j];
    }
  }
}

// The length a candidate outside a stretch stands at: no gain pays for it,
// so every search skips it before it looks at the id, and it keeps the
// lists their width without a sort.
constexpr double Unreachable = 1e300;

// The run of `tour` from position `from` over `edges` edges (wrapping
// round a closed tour) as a path of its own with fixed ends, its ids
// 0..edges in tour order; `at` maps data's ids to tour positions.
// Candidates outside the run stay in the lists at Unreachable.
void StretchView(const TImproveData& data, const std::vector<int32_t>& tour, const std::vector<int32_t>& at,
                 int32_t from, int32_t edges, TImproveData& view) {
  const int32_t n = data.N, m = edges + 1;
  view.N = m;
  view.Metric = data.Metric;
  view.NearCount = data.NearCount;
  view.HasFixedEdge = true;
  view.MinGain = data.MinGain;
  view.First = 0;
  view.Last = m - 1;
  view.X.resize(m);
  view.Y.resize(m);
  const size_t k = static_cast<size_t>(data.NearCount);
  view.Near.resize(m * k);
  view.NearDist.resize(m * k);
  for (int32_t i = 0; i < m; ++i) {
    const size_t id = static_cast<size_t>(tour[(from + i) % n]);
    view.X[i] = data.X[id];
    view.Y[i] = data.Y[id];
    for (size_t j = 0; j < k; ++j) {
      const int32_t offset = static_cast<int32_t>((int64_t{at[data.Near[id * k + j]]} - from + n) % n);
      const bool inside = offset < m;
      view.Near[i * k + j] = inside ? offset : i;
      view.NearDist[i * k + j] = inside ? data.NearDist[id * k + j] : Unreachable;
    }
  }
}

// The first epoch on a tour of StretchFirstFrom nodes or more: the tour cut
// into one run a thread, each run's first local search and perturbations
// on its own thread, and the runs joined again (their ends stay in place).
// The whole tour's first local search, on one thread, left the others idle
// for a tenth of a 10 s run on 10^5 points; the seams it leaves are
// searched over in the next epoch's first pass.
ImproveOutcome FirstEpochInRuns(const TImproveData& data, const TImproveControl& control, int32_t threads,
                                double end, std::vector<int32_t>& tour) {
  const int32_t n = data.N;
  // An open path's runs end where it ends: its fixed edge is no run's.
  const int64_t edges = data.HasFixedEdge ? n - 1 : n;
  std::vector<int32_t> at(n);
  for (int32_t i = 0; i < n; ++i) at[tour[i]] = i;
  std::vector<ImproveOutcome> outcomes(threads);
  std::vector<int32_t> joined = tour;
  RunOnThreads(threads, [&](int32_t t) {
    const int32_t from = static_cast<int32_t>(edges * t / threads),
                  to = static_cast<int32_t>(edges * (t + 1) / threads);
    TImproveData view;
    StretchView(data, tour, at, from, to - from, view);
    TImproveControl c = control;
    c.Seconds = end;
    c.Kicks = -1;
    c.KickFrom = c.KickSpan = 0;
    // The first local search ends whatever the time: cut, it would leave
    // the rest of its run as the solver left it, and every later epoch's
    // pass would start again at the front of its queue. On a heavily
    // shared machine (10 s at 10^5 points that got 1.1 s of CPU) the
    // route otherwise came out 25% longer than one searched in stretches.
    c.WholeLocalSearch = true;
    // A run's length is not the tour's: no target and no progress from it.
    c.TargetLength = 0;
    c.Progress = nullptr;
    c.Seed = SplitMix(control.Seed ^ SplitMix(~static_cast<uint64_t>(t)));
    std::vector<int32_t> order;
    outcomes[t] = SearchTour(view, c, order);
    for (int32_t i = 1; i + 1 < static_cast<int32_t>(order.size()); ++i)
      joined[(from + i) % n] = tour[(from + order[i]) % n];
  });
  tour.swap(joined);
  for (const ImproveOutcome o : outcomes)
    if (o == ImproveOutcome::Stopped) return o;
  return ImproveOutcome::Finished;
}
}  // namespace

ImproveOutcome SearchSideBySide(const TImproveData& data, const TImproveControl& control, int32_t threads,
                                std::vector<int32_t>& order) {
  const int32_t n = data.N;
  const double epoch = std::max(MinEpochSeconds, EpochMicrosPerNode * 1e-6 * n);
  std::vector<int32_t> tour;
  ImproveOutcome outcome = ImproveOutcome::Finished;
  int32_t firstEpoch = 0;
  if (n >= StretchFirstFrom) {
    firstEpoch = 1;
    tour.resize(n);
    for (int32_t i = 0; i < n; ++i) tour[i] = i;
    outcome = FirstEpochInRuns(data, control, threads,
                               std::min(control.Seconds, SecondsSince(control.Start) + epoch), tour);
    if (control.Progress)
      control.Progress(SecondsSince(control.Start), CycleLength(data, tour) * control.Scale);
  } else {
    // The first local search on one thread: it takes the same moves on
    // every thread, so a second would only repeat it.
    TImproveControl first = control;
    first.Kicks = 0;
    outcome = SearchTour(data, first, tour);
    if (outcome == ImproveOutcome::TimeUp) outcome = ImproveOutcome::Finished;
  }
  TImproveData view;
  std::vector<std::vector<int32_t>> orders(threads);
  std::vector<ImproveOutcome> outcomes(threads);
  for (int32_t e = firstEpoch; outcome != ImproveOutcome::Stopped; ++e) {
    const double now = SecondsSince(control.Start);
    if (now >= control.Seconds) break;
    double end = std::min(control.Seconds, now + epoch);
    if (control.Seconds - end < epoch / 2) end = control.Seconds;
    Renumber(data, tour, view);
    // Each thread perturbs its own stretch of the tour (view ids are tour
    // positions); the stretches move round from epoch to epoch so that
    // their borders fall elsewhere.
    const int64_t offset = static_cast<int64_t>(std::fmod(e * 0.6180339887498949, 1.0) * n);
    RunOnThreads(threads, [&](int32_t t) {
      TImproveControl c = control;
      c.Seconds = end;
      c.WholeLocalSearch = false;
      c.FirstChains = false;
      c.Seed = SplitMix(control.Seed ^ SplitMix((static_cast<uint64_t>(e) << 16) + static_cast<uint64_t>(t)));
      const int64_t from = static_cast<int64_t>(n) * t / threads,
                    to = static_cast<int64_t>(n) * (t + 1) / threads;
      c.KickFrom = static_cast<int32_t>((offset + from) % n);
      c.KickSpan = static_cast<int32_t>(to - from);
      // Progress from one thread only, the caller's: each thread's tour
      // is a merged tour and then shorter, so its lengths never rise.
      if (t > 0) c.Progress = nullptr;
      outcomes[t] = SearchTour(view, c, orders[t]);
    });
    std::vector<int32_t> merged = orders[0];
    for (int32_t t = 1; t < threads; ++t) merged = MergeTours(view, merged, orders[t]);
    for (int32_t i = 0; i < n; ++i) merged[i] = tour[merged[i]];
    tour.swap(merged);
    for (const ImproveOutcome o : outcomes)
      if (o == ImproveOutcome::Stopped) outcome = o;
    if (end >= control.Seconds) break;
  }
  order.swap(tour);
  return outcome;
}
