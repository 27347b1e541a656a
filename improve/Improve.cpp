// The route improver's driver: scaling into doubles, the local search, the
// perturbation loop and the final exact comparison with the input.
#include "improve/Improve.h"

#include "improve/ImprovePath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "improve/ImproveTour.h"
#include "solver/Unit1.h"

namespace {
// Candidates per node: 8 costs little at 10^6 nodes and loses little length.
constexpr int32_t CandidateCount = 8;
// Longest reversal a move may make (see TImproveTour::MaxReach).
constexpr int32_t MaxReach = 50000;
// Perturbations between two looks at the clock.
constexpr int64_t KicksPerClock = 16;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Coordinates relative to the bounding box's corner, divided by its larger
// side: doubles then hold them without overflow or underflow to zero, and a
// double's rounding stays far below any distance that matters. False when
// the box is empty, a single point or not finite.
bool ScaledCoordinates(const std::vector<int32_t>& route, std::vector<double>& x, std::vector<double>& y,
                       Extended& scale) {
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
  x.resize(route.size());
  y.resize(route.size());
  for (size_t i = 0; i < route.size(); ++i) {
    x[i] = static_cast<double>((Nodes[route[i]].X - minX) / scale);
    y[i] = static_cast<double>((Nodes[route[i]].Y - minY) / scale);
  }
  return true;
}

struct TProgress {
  void (*Report)(double, double);
  Clock::time_point Start;
  double NextReport;
  double Length;  // in the nodes' units
};

void ReportIfDue(void* data) {
  TProgress& p = *static_cast<TProgress*>(data);
  if (!p.Report) return;
  const double elapsed = Seconds(p.Start);
  if (elapsed < p.NextReport) return;
  p.NextReport = elapsed + 0.1;
  p.Report(elapsed, p.Length);
}

// The open path from the cycle: First, then onwards away from Last.
std::vector<int32_t> PathFromTour(const TImproveTour& t, const std::vector<int32_t>& ids) {
  std::vector<int32_t> path(t.N);
  int32_t p = t.Pos[t.First];
  const int32_t after = p + 1 == t.N ? 0 : p + 1;
  const int step = t.Tour[after] == t.Last ? -1 : 1;
  for (int32_t i = 0; i < t.N; ++i) {
    path[i] = ids[t.Tour[p]];
    p += step;
    if (p == t.N) p = 0;
    if (p < 0) p = t.N - 1;
  }
  return path;
}
}  // namespace

ImproveOutcome ImprovePath(std::vector<int32_t>& route, const ImproveOptions& options) {
  // Fewer than four nodes leave at most one node free to move.
  if (route.size() < 4) return ImproveOutcome::Finished;
  UseExtendedPrecision();
  const Clock::time_point start = Clock::now();
  auto stopped = [&options] { return options.Stop && options.Stop->load(std::memory_order_relaxed); };
  if (stopped()) return ImproveOutcome::Stopped;

  TImproveTour t;
  Extended scale = 0;
  if (!ScaledCoordinates(route, t.X, t.Y, scale)) return ImproveOutcome::Finished;
  t.N = static_cast<int32_t>(route.size());
  t.NearCount = std::min<int32_t>(CandidateCount, t.N - 1);
  t.Near = NearestNeighbours(t.X, t.Y, t.NearCount);
  InitTour(t);
  t.MaxReach = std::min<int32_t>(MaxReach, t.N / 2);

  double length = 0;
  for (int32_t i = 0; i + 1 < t.N; ++i) length += Dist(t, i, i + 1);
  TProgress progress{options.Progress, start, 0, static_cast<double>(length * scale)};

  for (int32_t i = 0; i < t.N; ++i) Enqueue(t, i);
  length += LocalSearch(t, ReportIfDue, &progress);

  ImproveOutcome outcome = ImproveOutcome::Finished;
  const bool byCount = options.Kicks >= 0;
  if (byCount || options.Seconds > 0) {
    uint64_t random = options.Seed;
    t.Logging = true;
    for (int64_t kick = 0; byCount ? kick < options.Kicks : true; ++kick) {
      if (kick % KicksPerClock == 0) {
        if (stopped()) {
          outcome = ImproveOutcome::Stopped;
          break;
        }
        if (options.Seconds > 0 && Seconds(start) >= options.Seconds) {
          outcome = byCount ? ImproveOutcome::TimeUp : ImproveOutcome::Finished;
          break;
        }
      }
      double delta = Perturb(t, random);
      delta += LocalSearch(t, nullptr, nullptr);
      if (delta < 0) {
        length += delta;
      } else {
        UndoLog(t);
      }
      t.Log.clear();
      if (kick % KicksPerClock == 0) {
        progress.Length = static_cast<double>(length * scale);
        ReportIfDue(&progress);
      }
    }
    t.Logging = false;
  }

  std::vector<int32_t> improved = PathFromTour(t, route);
  const Extended before = RouteLength(route), after = RouteLength(improved);
  if (after < before) route.swap(improved);
  if (options.Progress)
    options.Progress(Seconds(start), static_cast<double>(after < before ? after : before));
  return outcome;
}

int64_t DefaultKicks(int32_t nodeCount) {
  return std::min<int64_t>(nodeCount, 20000 + int64_t{nodeCount} * 3 / 10);
}
