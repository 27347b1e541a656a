#pragma once
// A route's length as the input judges it: in an EXPLICIT file's matrix
// (RouteMatrix), in a .tsp file's metric, and exact Euclidean.
#include <cstdint>

#include "formats/Formats.h"
#include "improve/Metric.h"

// Route's kind and lengths: exact as the solve totals it, so that an
// improved and a plain route compare on the same measure, and in the .tsp
// file's metric, which the library's published lengths use.
RouteLengths MeasureRoute(bool closed, EdgeMetric metric);

// One edge's length in the metric the route is judged in.
double EdgeIn(EdgeMetric metric, int32_t a, int32_t b);
