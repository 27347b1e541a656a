// The single-path improver: coordinates into doubles, candidates, the
// search, and the final exact comparison with the input.
#include "improve/ImprovePath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "improve/MinGain.h"
#include "improve/SearchInternals.h"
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

}  // namespace

ImproveOutcome ImprovePath(std::vector<int32_t>& route, const ImproveOptions& options) {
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
  data.NearCount = std::min<int32_t>(CandidateCount, data.N - 1);
  data.Near = QuadrantNeighbours(data.X, data.Y, data.NearCount, CandidatePool, ThreadsFor(options.Threads));
  CacheNearDistances(data);
  control.Scale = static_cast<double>(scale);

  std::vector<int32_t> order;
  const ImproveOutcome outcome = SearchTour(data, control, order);

  std::vector<int32_t> improved(route.size());
  for (size_t i = 0; i < order.size(); ++i) improved[i] = route[order[i]];
  const Extended before = RouteLengthIn(options.Metric, route, options.Closed),
                 after = RouteLengthIn(options.Metric, improved, options.Closed);
  if (after < before) route.swap(improved);
  if (options.Progress)
    options.Progress(SecondsSince(control.Start), static_cast<double>(after < before ? after : before));
  return outcome;
}
