#pragma once
// The single-path improver: one thread, one path (or closed tour), the
// whole time given. Drivers that split a route into parts call it on each.
#include <cstdint>
#include <vector>

#include "improve/Improve.h"
#include "improve/Metric.h"
#include "solver/Core.h"

// Shortens path (node indices into Nodes) with path.front() and path.back()
// fixed, or as a closed tour starting at path.front() when options.Closed.
// Never longer than the input in options.Metric; reads Nodes only, so
// several threads may improve disjoint paths at once.
ImproveOutcome ImprovePath(std::vector<int32_t>& path, const ImproveOptions& options);

// A route's length as the improver judges it: exact (the solver's
// Distance) for Euclidean, the metric's sum otherwise, with the closing
// edge when closed. Both the single path and the cut route compare by it.
Extended ImprovedLength(const std::vector<int32_t>& route, EdgeMetric metric, bool closed);
