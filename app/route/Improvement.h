#pragma once
// The improvement step of norrevik-route: the improver (the matrix
// improver for an EXPLICIT file) run on Route as the options ask, within
// what a time limit leaves, and what it did, for the summary.
#include <cstdint>
#include <string>

#include "app/route/Options.h"
#include "improve/Metric.h"

// Seconds kept back from a time limit for measuring and writing the route:
// a rough bound of what printing it and writing each file asked for takes.
double WritingReserve(const RouteOptions& options);

// What the improvement did, for the summary.
struct ImproveReport {
  double Seconds = -1;               // -1: not improved
  std::string Why = "not improved";  // why it stopped: kicks, time, optimum, interrupted, local optimum
  int64_t Kicks = -1;                // perturbations done, when known (-1: cut short by time or a stop)
  double StartLength = 0;            // in the file's metric
};

// Improves Route as the options ask, within what the time limit leaves
// after `left` seconds, as a closed tour when `closed`; startLength is
// Route's length as the summary gives it (measured by the caller); sets
// note to what the limit did, if anything.
ImproveReport ImproveSolved(const RouteOptions& options, bool closed, EdgeMetric metric, double startLength,
                            double left, std::string& note);
