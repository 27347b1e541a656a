#pragma once
// The single-path improver: one path (or closed tour), the whole time
// given; a run by time on options.Threads threads side by side, any other
// on one. Drivers that split a route into parts call it on each with one.
#include <cstdint>
#include <vector>

#include "improve/Improve.h"

// Shortens path (node indices into Nodes) with path.front() and path.back()
// fixed, or as a closed tour starting at path.front() when options.Closed.
// Never longer than the input in options.Metric; reads Nodes only, so
// several threads may improve disjoint paths at once.
ImproveOutcome ImprovePath(std::vector<int32_t>& path, const ImproveOptions& options);

