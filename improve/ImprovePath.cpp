// The single-path improver: coordinates into doubles, candidates, the
// search, and the final exact comparison with the input.
#include "improve/ImprovePath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "improve/Alpha.h"
#include "improve/MinGain.h"
#include "improve/SearchInternals.h"
#include "improve/SideBySide.h"
#include "solver/Threads.h"
#include "solver/Unit1.h"

namespace {
// Candidates per node, picked from the nearest CandidatePool with at most
// two from each quadrant before the rest: on a 13509-city set and on 10^5
// uniform points, 6 of 12 so picked gave routes as short as the 8 nearest,
// in 5-20% less time.
constexpr int32_t CandidateCount = 6;
constexpr int32_t CandidatePool = 12;

// Euclidean: coordinates relative to the bounding box's corner, divided by
// its larger side: doubles then hold them without overflow or underflow to
// zero, and a double's rounding stays far below any distance that matters.
// The .tsp metrics round whole lengths of the coordinates as given, so they
// take them unscaled. False when the points give nothing to search: an
// empty box, a single spot or coordinates that are not finite.
bool Coordinates(const std::vector<int32_t>& route, EdgeMetric metric, TImproveData& data, Extended& scale) {
  data.X.resize(route.size());
  data.Y.resize(route.size());
  if (metric != EdgeMetric::Euclidean) {
    scale = 1;
    for (size_t i = 0; i < route.size(); ++i) {
      data.X[i] = static_cast<double>(Nodes[route[i]].X);
      data.Y[i] = static_cast<double>(Nodes[route[i]].Y);
      if (!std::isfinite(data.X[i]) || !std::isfinite(data.Y[i])) return false;
    }
    return true;
  }
  Extended minX = Nodes[route[0]].X, maxX = minX, minY = Nodes[route[0]].Y, maxY = minY;
  for (const int32_t id : route) {
    const TNode& node = Nodes[id];
    if (!std::isfinite(node.X) || !std::isfinite(node.Y)) return false;
    if (node.X < minX) minX = node.X;
    if (node.X > maxX) maxX = node.X;
    if (node.Y < minY) minY = node.Y;
    if (node.Y > maxY) maxY = node.Y;
  }
  scale = std::fmax(maxX - minX, maxY - minY);
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  for (size_t i = 0; i < route.size(); ++i) {
    data.X[i] = static_cast<double>((Nodes[route[i]].X - minX) / scale);
    data.Y[i] = static_cast<double>((Nodes[route[i]].Y - minY) / scale);
  }
  return true;
}

// Candidates by alpha-nearness (improve/Alpha.h) when the run has the time
// to use them: AlphaCount a node, chosen among the AlphaPool quadrant
// neighbours, after AscentSteps steps of the ascent. On fnl4461, usa13509
// (closed and open) and a 7397-hole drilling board at 1, 3 and 10 s (2
// threads, medians of 3, a heavily shared machine) they gave shorter routes
// than the 6 quadrant candidates in 14 of 15 rows (the 15th 0.02% longer); alpha
// without the ascent was no better than the quadrant lists. 6 by alpha were
// shorter on the board and longer on usa13509; a pool of 8 beat 10 and 14.
constexpr int32_t AlphaCount = 5;
constexpr int32_t AlphaPool = 8;
constexpr int32_t AscentSteps = 30;
// The lists cost about 7 us of CPU a node up to some 30000 nodes (the
// ascent half of it) against 1.4 for the quadrant lists, and more on larger
// sets, whose trees no longer fit the caches. So a run by time takes them
// from AscentMicrosPerNode of its time a node, a run by count from
// AscentKicksPer100Nodes kicks, and a pass over more than AlphaMaxNodes
// keeps the quadrant lists. The default run (2 kicks for every 5 nodes,
// split 2:1 between the rounds once a route is cut into stretches) keeps
// them from 50000 nodes on, as does the closing pass of a closed tour and a
// local search alone; so the default run at 10^6 points is as before. The
// count decides for a run by count, so its route stays the same on every
// thread count. AlphaMaxNodes covers the routes searched whole by time: at
// 2 * 10^5 uniform points (20 s, 2 threads, time taken as CPU time over 2
// on a shared machine, seed 1) alpha lists gave 310.95 against 311.88 with
// the quadrant lists and 311.61 from eight stretches.
constexpr double AscentMicrosPerNode = 50;
constexpr double AscentKicksPer100Nodes = 35;
constexpr int32_t AlphaMaxNodes = 200001;

// Sets of AscentInPartsFrom nodes or more take their ascent in two parts
// at once (AscentPenaltiesInParts in improve/Alpha.h): on one thread the
// ascent kept the other idle for about half a second of a 10 s run on 10^5
// points.
constexpr int32_t AscentInPartsFrom = 50000;

void BuildCandidates(TImproveData& data, const ImproveOptions& options, int32_t threads) {
  const bool rich = options.Kicks >= 0 ? options.Kicks * 100.0 >= AscentKicksPer100Nodes * data.N
                                       : options.Seconds * 1e6 >= AscentMicrosPerNode * data.N;
  if (!rich || data.N - 1 <= AlphaPool || data.N > AlphaMaxNodes) {
    data.NearCount = std::min<int32_t>(CandidateCount, data.N - 1);
    data.Near = QuadrantNeighbours(data.X, data.Y, data.NearCount, CandidatePool, threads);
    return;
  }
  const TAlphaGraph g = NeighbourGraph(data, AlphaPool, threads);
  data.NearCount = AlphaCount;
  data.Near = AlphaCandidates(
      g, EdgeAlphas(g, AscentPenaltiesInParts(g, AscentSteps, AscentInPartsFrom, threads)), AlphaCount);
}
}  // namespace

namespace {
// Both entries below; linked as ImprovePathWithLinks takes it, or null.
ImproveOutcome Improve(std::vector<int32_t>& route, const ImproveOptions& options,
                       const std::vector<uint8_t>* linked) {
  if (options.Stop && options.Stop->load(std::memory_order_relaxed)) return ImproveOutcome::Stopped;
  // An open path of three has one order; a closed tour of three, too.
  if (route.size() < 4) return ImproveOutcome::Finished;
  UseExtendedPrecision();
  TImproveControl control;
  control.Start = SteadyClock::now();
  control.Seconds = options.Seconds;
  control.WholeLocalSearch = options.WholeLocalSearch;
  control.FirstChains = options.FirstChains;
  control.Kicks = options.Kicks;
  control.Seed = options.Seed;
  control.Stop = options.Stop;
  control.TargetLength = options.TargetLength;
  control.Progress = options.Progress;

  TImproveData data;
  Extended scale = 0;
  if (!Coordinates(route, options.Metric, data, scale)) return ImproveOutcome::Finished;
  data.N = static_cast<int32_t>(route.size());
  data.Metric = options.Metric;
  data.MinGain = SearchMinGain(options.Metric, data.X, data.Y);
  data.HasFixedEdge = !options.Closed;
  data.First = 0;
  data.Last = data.N - 1;
  if (linked) {
    data.Links.assign(2 * static_cast<size_t>(data.N), -1);
    auto link = [&data](int32_t a, int32_t b) {
      for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        int32_t* slots = &data.Links[2 * static_cast<size_t>(from)];
        slots[slots[0] < 0 ? 0 : 1] = to;
      }
    };
    link(data.Last, data.First);
    for (int32_t i = 0; i + 1 < data.N; ++i)
      if ((*linked)[i]) link(i, i + 1);
  }
  const int32_t threads = ThreadsFor(options.Threads);
  BuildCandidates(data, options, threads);
  CacheNearDistances(data);
  control.Scale = static_cast<double>(scale);

  std::vector<int32_t> order;
  const bool sideBySide = threads > 1 && options.Kicks < 0 && options.Seconds > 0 && !linked;
  const ImproveOutcome outcome =
      sideBySide ? SearchSideBySide(data, control, threads, order) : SearchTour(data, control, order);

  std::vector<int32_t> improved(route.size());
  for (size_t i = 0; i < order.size(); ++i) improved[i] = route[order[i]];
  const Extended before = RouteLengthIn(options.Metric, route, options.Closed),
                 after = RouteLengthIn(options.Metric, improved, options.Closed);
  if (after < before) route.swap(improved);
  if (options.Progress)
    options.Progress(SecondsSince(control.Start), static_cast<double>(after < before ? after : before));
  return outcome;
}
}  // namespace

ImproveOutcome ImprovePath(std::vector<int32_t>& route, const ImproveOptions& options) {
  return Improve(route, options, nullptr);
}

ImproveOutcome ImprovePathWithLinks(std::vector<int32_t>& path, const std::vector<uint8_t>& linked,
                                    const ImproveOptions& options) {
  ImproveOptions o = options;
  o.Closed = false;
  o.Threads = 1;
  return Improve(path, o, &linked);
}
