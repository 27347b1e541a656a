// ImproveRoute, the route improver's driver for every core: a long route is cut into
// stretches with fixed ends, each improved by ImprovePath on a thread of its
// own, and cut again with the seams moved so that the old seams lie inside
// the new stretches. How a route is cut, and each stretch's seed and kick
// count, depend on the route's size only, never on the thread count, so a
// run by kicks gives the same route on any number of threads. A shorter
// route is improved whole: cut for the second core, it came out longer in
// the same wall time (bench/RESULTS.md). By time, ImprovePath searches it
// on every thread side by side (improve/SideBySide.h); by count on one, so
// that its route is the same on any number of threads. By time, routes of
// up to WholeByTimeUpTo edges are searched whole too: at 10^5 uniform points
// (10 s on 2 threads, time taken as CPU time over 2 on a shared machine)
// that gave 219.74-219.84 against 220.04 from three stretches and 220.27
// from four. By time, a longer route's rounds after the first are cut by
// region instead (TRegions below), so that they search across the borders
// the first round's stretches left.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "improve/ImprovePath.h"
#include "improve/Metric.h"
#include "improve/RouteRegions.h"
#include "improve/SplitMix.h"
#include "solver/Clock.h"
#include "solver/Threads.h"
#include "solver/Unit1.h"

namespace {
// Nodes a stretch holds at least, and stretches a cut makes at most. A seam
// keeps the search from the nodes on either side of it, so stretches are
// as long as the balance between threads allows: a route of 10^5 nodes
// makes four, one of 10^6 makes 32. Stretches of 31250 nodes stay below
// the search's two-level list (ListFrom in ImproveSearch.cpp), and at 10^6
// uniform points the default run (400000 kicks, 2 threads, shared machine,
// median of 3) took 23.4 s user instead of 32.2 (16 stretches of 62500)
// for a route 0.13% longer (725.60 against 724.66); 64 stretches were no
// faster than 32 and longer (726.79 against 726.49, one run each, with
// chains in the first round only). 16 stretches on the array tour
// (ListFrom 100000) gave 724.72 in 25.8 s user. 24 stretches, with the
// second round's chains off as below, gave 704.24 in 17.7-19.8 s user
// against 704.83 in 16.6-16.9 with 32 (bench set, load 7-12).
constexpr int32_t StretchNodes = 25000;
constexpr int32_t MaxStretches = 32;
// By time, a route of up to this many edges is searched whole, side by side
// on every thread (improve/SideBySide.h).
constexpr int64_t WholeByTimeUpTo = 200000;
// Cuts of the route: the first from its start, the second with the seams
// moved by half a stretch. A third cut (seams moved by a quarter) gave no
// shorter route at 10^6 nodes with 320000 kicks (711.55 against 711.49)
// and took a tenth more time.
constexpr int32_t Rounds = 2;
// The first round starts from the solver's route and does most of the
// local search, so it gets this many shares of the time and kicks; each
// later round gets one.
constexpr int32_t FirstRoundShares = 2;
// By time, the rounds from this one on cut the route by region
// (improve/RouteRegions.h). At 10^6 uniform points (the bench set, 60 s on
// 2 threads, time taken as CPU time over 2 on a shared machine) the second
// round by region gave 695.77 against 697.46 by stretches; at 2.5 * 10^5
// points (60 s, 8 stretches of 31250) 347.64 against 348.08. The bench's
// 240 s row at 10^6 peaked at 120 MB with the solve, against 104.
constexpr int32_t FirstRegionRound = 1;
// A closed tour keeps this part of a time limit for the pass over the whole
// tour that mends the seams the cuts left.
constexpr double ClosingShare = 0.1;

struct TStretch {
  int64_t Start = 0;    // route position of the first node (a closed tour wraps)
  int32_t Edges = 0;    // nodes - 1
  int32_t Region = -1;  // >= 0: instead a region of a cut by region (TRegions)
  uint64_t Seed = 0;
  int64_t Kicks = -1;
};

// part * total / whole without overflow for any count a caller may give.
int64_t Share(int64_t total, int64_t part, int64_t whole) {
  return static_cast<int64_t>(static_cast<__int128>(total) * part / whole);
}

// Round r's cut of a route of `nodes` nodes into `count` stretches of about
// equal size, its seams moved by a fraction of a stretch (0, 1/2, 1/4, 3/4,
// ...). An open route keeps its two ends as seams, so a moved cut has a
// short stretch at either end; a closed tour's stretches wrap round.
std::vector<TStretch> CutRoute(int64_t nodes, bool closed, int32_t count, int32_t r) {
  const int64_t edges = closed ? nodes : nodes - 1;
  double fraction = 0;
  for (int32_t bits = r, scale = 2; bits > 0; bits >>= 1, scale *= 2)
    fraction += static_cast<double>(bits & 1) / scale;
  const int64_t offset = static_cast<int64_t>(fraction * static_cast<double>(edges / count));
  std::vector<int64_t> seams;
  if (!closed && offset > 0) seams.push_back(0);
  for (int32_t j = 0; j <= count; ++j) {
    const int64_t at = offset + Share(edges, j, count);
    seams.push_back(closed ? at : std::min(at, edges));
  }
  if (!closed && seams.back() < edges) seams.push_back(edges);
  std::vector<TStretch> cut;
  for (size_t j = 0; j + 1 < seams.size(); ++j)
    if (seams[j + 1] > seams[j]) {
      TStretch s;
      s.Start = seams[j] % nodes;
      s.Edges = static_cast<int32_t>(seams[j + 1] - seams[j]);
      cut.push_back(s);
    }
  return cut;
}

// The state the worker threads of one round share.
struct TRound {
  std::vector<int32_t>* Route = nullptr;
  const ImproveOptions* Options = nullptr;
  std::vector<TStretch> Stretches;  // largest first, so the threads end together
  TRegions* Regions = nullptr;      // a cut by region: the stretches name its regions
  std::atomic<size_t> Next{0};
  SteadyClock::time_point End;  // time mode: when the round's time is up
  bool FirstChains = true;
  bool Timed = false;  // each stretch gets a share of the time left
  SteadyClock::time_point Deadline;
  bool HasDeadline = false;  // by kicks with a time limit: no stretch starts after it
  int32_t Threads = 1;
  std::mutex Lock;  // guards what follows
  std::condition_variable Done;
  int64_t EdgesLeft = 0;  // of the stretches not started yet
  size_t Finished = 0;
  Extended Change = 0;  // summed change of length, for progress
  bool TimeUp = false, Stopped = false;
  std::exception_ptr Error;
  // With a target length: set by the reporting thread once the route is
  // that short or options.Stop is set, and polled by the stretches instead.
  std::atomic<bool>* Halt = nullptr;
  const std::atomic<bool>* StretchStop() const { return Halt ? Halt : Options->Stop; }
};

// Region j of a cut by region: its runs of the route, linked, searched as
// one path (ImprovePathWithLinks); its positions' neighbours go to the
// adjacency. The route itself is only read.
ImproveOutcome ImproveRegion(TRound& round, int32_t j, const ImproveOptions& o, bool measure,
                             Extended& before, Extended& after) {
  const std::vector<int32_t>& route = *round.Route;
  TRegions& r = *round.Regions;
  const bool closed = round.Options->Closed;
  const int32_t n = static_cast<int32_t>(route.size());
  const int32_t* at = &r.Positions[r.Start[j]];
  const int32_t m = r.Start[j + 1] - r.Start[j];
  auto next = [n, closed](int32_t p) { return p + 1 < n ? p + 1 : closed ? 0 : -1; };
  auto prev = [n, closed](int32_t p) { return p > 0 ? p - 1 : closed ? n - 1 : -1; };
  std::vector<int32_t> path(m);
  std::vector<uint8_t> linked(m, 0);
  for (int32_t i = 0; i < m; ++i) {
    path[i] = route[at[i]];
    linked[i] = i + 1 < m && next(at[i]) != at[i + 1];
  }
  if (measure) before = RouteLengthIn(round.Options->Metric, path, false);
  const ImproveOutcome outcome = ImprovePathWithLinks(path, linked, o);
  after = before;
  // Fewer than four positions have one order: the adjacency stays.
  if (m < 4) return outcome;
  if (measure) after = RouteLengthIn(round.Options->Metric, path, false);
  // Each link is still an edge of the new path (or its closing edge), and
  // stands for the route outside between its ends: a position linked to
  // the next run keeps its old next neighbour, one linked to the last run
  // its old previous.
  std::unordered_map<int32_t, int32_t> index;  // node id -> place in the region's list
  index.reserve(2 * static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) index.emplace(route[at[i]], i);
  for (int32_t k = 0; k < m; ++k) {
    const int32_t i = index.at(path[k]), q = at[i];
    const int32_t outTo = i + 1 == m ? 0 : linked[i] ? i + 1 : -1;
    const int32_t inFrom = i == 0 ? m - 1 : linked[i - 1] ? i - 1 : -1;
    for (int32_t side = 0; side < 2; ++side) {
      const int32_t ci = index.at(path[side == 0 ? (k == 0 ? m - 1 : k - 1) : (k + 1 == m ? 0 : k + 1)]);
      r.Adjacent[2 * static_cast<size_t>(q) + side] = ci == outTo ? next(q) : ci == inFrom ? prev(q) : at[ci];
    }
  }
  return outcome;
}

void ImproveStretch(TRound& round, const TStretch& s, std::vector<int32_t>& path) {
  const std::vector<int32_t>& route = *round.Route;
  const ImproveOptions& options = *round.Options;
  const int64_t n = static_cast<int64_t>(route.size());
  ImproveOptions o;
  o.Seed = s.Seed;
  o.Kicks = s.Kicks;
  o.Metric = options.Metric;
  o.Stop = round.StretchStop();
  o.Threads = 1;
  o.FirstChains = round.FirstChains;
  {
    std::lock_guard<std::mutex> guard(round.Lock);
    const int64_t left = round.EdgesLeft;
    round.EdgesLeft -= s.Edges;
    const SteadyClock::time_point now = SteadyClock::now();
    // Past the deadline or the round's end a stretch still gets its local
    // search (Kicks 0, or Seconds 0 by time): skipped, it would stay as the
    // solver left it, longer than the local search alone leaves a route.
    o.WholeLocalSearch = true;
    if (round.HasDeadline) {
      const double remaining = std::chrono::duration<double>(round.Deadline - now).count();
      if (remaining <= 0) {
        round.TimeUp = true;
        o.Kicks = 0;
      } else {
        o.Seconds = remaining;
      }
    }
    if (round.Timed) {
      // This stretch's part of the CPU time left in the round, by its size.
      const double remaining = std::chrono::duration<double>(round.End - now).count();
      const double busy = static_cast<double>(std::min<int64_t>(round.Threads, round.Stretches.size()));
      o.Seconds =
          std::min(remaining, remaining * busy * s.Edges / static_cast<double>(std::max<int64_t>(left, 1)));
      if (!(o.Seconds > 0)) o.Seconds = 0;
    }
  }
  const bool measure = options.Progress != nullptr || round.Halt != nullptr;
  Extended before = 0, after = 0;
  ImproveOutcome outcome;
  if (s.Region >= 0) {
    outcome = ImproveRegion(round, s.Region, o, measure, before, after);
  } else {
    path.resize(static_cast<size_t>(s.Edges) + 1);
    for (int32_t i = 0; i <= s.Edges; ++i) path[i] = route[(s.Start + i) % n];
    if (measure) before = RouteLengthIn(options.Metric, path, false);
    outcome = ImprovePath(path, o);
    if (measure) after = RouteLengthIn(options.Metric, path, false);
    // The ends stay where they are, and another thread may be reading them.
    std::vector<int32_t>& out = *round.Route;
    for (int32_t i = 1; i < s.Edges; ++i) out[(s.Start + i) % n] = path[i];
  }
  std::lock_guard<std::mutex> guard(round.Lock);
  round.Change += after - before;
  if (outcome == ImproveOutcome::Stopped) round.Stopped = true;
  if (outcome == ImproveOutcome::TimeUp) round.TimeUp = true;
}

void Work(TRound& round) {
  UseExtendedPrecision();
  std::vector<int32_t> path;
  for (;;) {
    const size_t i = round.Next.fetch_add(1);
    if (i >= round.Stretches.size()) return;
    bool skip;
    {
      std::lock_guard<std::mutex> guard(round.Lock);
      skip = round.Error || round.Stopped || (round.StretchStop() && round.StretchStop()->load());
      if (skip) round.Stopped = round.Stopped || !round.Error;
    }
    if (!skip) {
      try {
        ImproveStretch(round, round.Stretches[i], path);
      } catch (...) {
        std::lock_guard<std::mutex> guard(round.Lock);
        if (!round.Error) round.Error = std::current_exception();
      }
    }
    std::lock_guard<std::mutex> guard(round.Lock);
    ++round.Finished;
    round.Done.notify_all();
  }
}

// Runs the round's stretches on its threads; the calling thread reports
// progress meanwhile (after doing the work of any thread that could not be
// started). Rethrows the first error a stretch threw, after every thread
// is joined.
void RunRound(TRound& round, double baseLength, SteadyClock::time_point start) {
  for (const TStretch& s : round.Stretches) round.EdgesLeft += s.Edges;
  RunOnThreads(round.Threads + 1, [&round, baseLength, start](int32_t t) {
    if (t > 0) {
      Work(round);
      return;
    }
    const ImproveOptions& options = *round.Options;
    std::unique_lock<std::mutex> lock(round.Lock);
    while (round.Finished < round.Stretches.size()) {
      round.Done.wait_for(lock, std::chrono::milliseconds(100));
      if (options.Progress && round.Finished < round.Stretches.size())
        options.Progress(SecondsSince(start), static_cast<double>(baseLength + round.Change));
      if (round.Halt && (static_cast<double>(baseLength + round.Change) <= options.TargetLength ||
                         (options.Stop && options.Stop->load())))
        round.Halt->store(true);
    }
  });
  if (round.Error) std::rethrow_exception(round.Error);
}
// How many stretches a route of `edges` edges is cut into; below 2 it is
// improved whole.
int32_t StretchCount(const ImproveOptions& options, int64_t edges) {
  if (options.StretchNodes > 0) return static_cast<int32_t>(edges / std::max(options.StretchNodes, 4));
  if (options.Kicks < 0 && options.Seconds > 0 && edges <= WholeByTimeUpTo) return 1;
  return static_cast<int32_t>(std::min<int64_t>(edges / StretchNodes, MaxStretches));
}

// Round r's seed for every stretch, and with a count its share of the
// round's kicks by its size; then the largest first, so the threads end
// together.
void PlanStretches(std::vector<TStretch>& stretches, const ImproveOptions& options, int32_t r,
                   int64_t roundKicks, int64_t edges) {
  int64_t edgesBefore = 0;
  for (size_t j = 0; j < stretches.size(); ++j) {
    TStretch& s = stretches[j];
    s.Seed = SplitMix(options.Seed ^ SplitMix((static_cast<uint64_t>(r) << 32) + j));
    if (roundKicks >= 0)
      s.Kicks = Share(roundKicks, edgesBefore + s.Edges, edges) - Share(roundKicks, edgesBefore, edges);
    edgesBefore += s.Edges;
  }
  std::stable_sort(stretches.begin(), stretches.end(),
                   [](const TStretch& a, const TStretch& b) { return a.Edges > b.Edges; });
}

// A closed tour after its rounds: back to starting at `first` (the moved
// cuts may have taken it off position 0), then, when the rounds finished,
// a local search over the whole tour mends the seams within the time left.
ImproveOutcome CloseSeams(std::vector<int32_t>& route, const ImproveOptions& options, int32_t first,
                          SteadyClock::time_point deadline, ImproveOutcome outcome) {
  std::rotate(route.begin(), std::find(route.begin(), route.end(), first), route.end());
  // A run by count that met its time limit still mends the seams, as the
  // local search alone would.
  if (outcome == ImproveOutcome::Stopped || (outcome == ImproveOutcome::TimeUp && options.Kicks < 0))
    return outcome;
  ImproveOptions o = options;
  o.Progress = nullptr;
  o.FirstChains = false;
  // One thread, as before the search side by side: over tours of 50000
  // nodes and more that is not measured yet.
  o.Threads = 1;
  // The local search alone over the seams; a run by time perturbs on in
  // the pass too, so that it uses the time it was given.
  o.Kicks = options.Kicks < 0 && options.Seconds > 0 ? -1 : 0;
  o.Seconds = 0;
  if (options.Seconds > 0 && options.Kicks < 0) {
    o.Seconds = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
    if (o.Seconds <= 0) return outcome;
  }
  const ImproveOutcome last = ImprovePath(route, o);
  return last == ImproveOutcome::Stopped ? last : outcome;
}
}  // namespace

ImproveOutcome ImproveRoute(std::vector<int32_t>& route, const ImproveOptions& options) {
  const SteadyClock::time_point start = SteadyClock::now();
  if (options.TargetLength > 0 &&
      RouteLengthIn(options.Metric, route, options.Closed) <= static_cast<Extended>(options.TargetLength))
    return ImproveOutcome::Stopped;
  const int64_t n = static_cast<int64_t>(route.size());
  const int64_t edges = std::max<int64_t>(options.Closed ? n : n - 1, 0);
  const int32_t threads = ThreadsFor(options.Threads);
  const int32_t count = StretchCount(options, edges);
  if (count < 2) return ImprovePath(route, options);

  UseExtendedPrecision();
  const std::vector<int32_t> input = route;
  const Extended inputLength = RouteLengthIn(options.Metric, route, options.Closed);

  const bool byCount = options.Kicks >= 0;
  const bool timed = !byCount && options.Seconds > 0;
  const SteadyClock::time_point deadline = start + std::chrono::duration_cast<SteadyClock::duration>(
                                                       std::chrono::duration<double>(options.Seconds));
  // Time mode: the rounds' time, leaving a closed tour its closing pass.
  const double roundSeconds = options.Seconds * (options.Closed ? 1 - ClosingShare : 1);
  const int32_t shares = FirstRoundShares + Rounds - 1;

  ImproveOutcome outcome = ImproveOutcome::Finished;
  Extended length = inputLength;
  int32_t sharesDone = 0;
  std::atomic<bool> halt{false};
  for (int32_t r = 0; r < Rounds && outcome != ImproveOutcome::Stopped; ++r) {
    const int32_t roundShares = r == 0 ? FirstRoundShares : 1;
    TRound round;
    round.Route = &route;
    round.Options = &options;
    if (options.TargetLength > 0) round.Halt = &halt;
    // By time, the rounds after the first cut the route by region.
    TRegions regions;
    const bool byRegion = timed && r >= FirstRegionRound;
    if (byRegion) {
      regions = CutByRegion(route, options.Closed, count, (r - FirstRegionRound) % 2 == 1);
      round.Regions = &regions;
      for (int32_t j = 0; j + 1 < static_cast<int32_t>(regions.Start.size()); ++j) {
        TStretch s;
        s.Region = j;
        s.Edges = regions.Start[j + 1] - regions.Start[j] - 1;
        if (s.Edges >= 0) round.Stretches.push_back(s);
      }
    } else {
      round.Stretches = CutRoute(n, options.Closed, count, r);
    }
    round.Threads = std::min<int32_t>(threads, static_cast<int32_t>(round.Stretches.size()));
    round.Timed = timed;
    // Later rounds go over a route the chains went over already: at 10^6
    // uniform points (the default run) chains there took 20.3 s user for
    // 703.97, and without them 16.6 s for 704.83.
    round.FirstChains = r == 0;
    round.End = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(
                            roundSeconds * (sharesDone + roundShares) / shares));
    round.HasDeadline = byCount && options.Seconds > 0;
    round.Deadline = deadline;
    const int64_t roundKicks = byCount ? Share(options.Kicks, sharesDone + roundShares, shares) -
                                             Share(options.Kicks, sharesDone, shares)
                                       : -1;
    PlanStretches(round.Stretches, options, r, roundKicks, edges);
    RunRound(round, static_cast<double>(length), start);
    if (byRegion) {
      std::vector<int32_t>().swap(regions.Positions);  // room for the joins
      JoinCycles(regions, route, options.Closed, options.Metric);
      if (!FollowAdjacency(regions, route, options.Closed))
        throw std::logic_error("the regions broke the route");
    }
    length += round.Change;
    sharesDone += roundShares;
    if (round.Stopped)
      outcome = ImproveOutcome::Stopped;
    else if (round.TimeUp)
      outcome = ImproveOutcome::TimeUp;
  }
  if (options.Closed) outcome = CloseSeams(route, options, input.front(), deadline, outcome);

  // Every stretch is never longer than it was, but the sum of a long route
  // rounds differently from the sums of its parts.
  length = RouteLengthIn(options.Metric, route, options.Closed);
  if (length > inputLength) {
    route = input;
    length = inputLength;
  }
  if (options.Progress) options.Progress(SecondsSince(start), static_cast<double>(length));
  return outcome;
}

int64_t DefaultKicks(int32_t nodeCount) { return std::max<int64_t>(nodeCount, 0) * 2 / 5; }
