#include "app/route/Improvement.h"

#include <cstdio>

#include "app/route/Input.h"
#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "app/route/TestPause.h"
#include "improve/Improve.h"
#include "improve/MatrixImprove.h"
#include "solver/Clock.h"
#include "solver/Unit1.h"

double WritingReserve(const RouteOptions& options) {
  const int outputs = 1 + !options.TourPath.empty() + !options.SvgPath.empty() + !options.PicturePath.empty();
  // The improver's own wrap-up (the exact lengths of both routes) counts
  // as one more output.
  return 0.1 + 4e-7 * (outputs + 1) * static_cast<double>(NodeCount);
}

ImproveReport ImproveSolved(const RouteOptions& options, bool closed, EdgeMetric metric, double startLength,
                            double left, std::string& note) {
  ImproveReport report;
  report.StartLength = startLength;
  ImproveOptions improve;
  improve.Seed = options.Seed;
  improve.Threads = options.Threads;
  improve.Metric = metric;
  improve.Closed = closed;
  const bool limited = options.TimeLimit >= 0;
  if (limited && left <= 0) {
    note = "the solve used it up; the route is not improved";
    return report;
  }
  if (options.Optimum >= 0 && report.StartLength <= options.Optimum) {
    report.Why = "optimum";
    return report;
  }
  int64_t count = options.Kicks;
  if (count < 0 && options.ImproveSeconds < 0) {
    // Neither a time nor a count: a count that grows with the route, so
    // that the result does not depend on the machine's speed.
    count = RouteMatrix ? MatrixDefaultKicks(NodeCount) : DefaultKicks(NodeCount);
  }
  if (count >= 0) {
    improve.Kicks = count;
    if (limited) improve.Seconds = left;
  } else if (options.ImproveSeconds == 0) {
    // Seconds 0 is the local search alone, without a clock; a count of no
    // perturbations keeps it that and lets the limit cut it short.
    if (limited) {
      count = improve.Kicks = 0;
      improve.Seconds = left;
    }
  } else if (limited && left < options.ImproveSeconds) {
    improve.Seconds = left;
    char text[120];
    std::snprintf(text, sizeof text, "it left the improvement %.3f of its %g s", left,
                  options.ImproveSeconds);
    note = text;
  } else {
    improve.Seconds = options.ImproveSeconds;
  }
  improve.Progress = ShowImproveProgress;
  improve.Stop = StopFlag();
  // --optimum 0 is reached only by a route of length 0, which the check
  // above has taken.
  if (options.Optimum > 0) improve.TargetLength = options.Optimum;
  ShowImproveProgress(0, report.StartLength);
  TestPause("improve", "before the improvement");
  const SteadyClock::time_point start = SteadyClock::now();
  const ImproveOutcome outcome =
      RouteMatrix ? ImproveMatrixRoute(Route, *RouteMatrix, improve) : ImproveRoute(Route, improve);
  report.Seconds = SecondsSince(start);
  if (outcome == ImproveOutcome::TimeUp)
    note = count > 0 ? "it stopped the improvement before its " + std::to_string(count) +
                           " perturbations; another run may give another route"
                     : "it stopped the improvement's local search";
  // Stopped: by the first Ctrl+C, else by the target length.
  if (outcome == ImproveOutcome::Stopped)
    report.Why = StopFlag()->load() ? "interrupted" : "optimum";
  else if (outcome == ImproveOutcome::TimeUp || (count < 0 && options.ImproveSeconds > 0))
    report.Why = "time";
  else if (count > 0)
    report.Why = "kicks";
  else
    report.Why = "local optimum";
  if (report.Why == "kicks" || report.Why == "local optimum") report.Kicks = count < 0 ? 0 : count;
  return report;
}

