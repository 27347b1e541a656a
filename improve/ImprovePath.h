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

// ImprovePath on one thread with more fixed edges: linked[i] set keeps the
// edge path[i]-path[i+1], besides the fixed edge from path.back() to
// path.front() that every open path has (options.Closed is not read). A
// driver that cuts a route by region gives it the region's runs of the
// route, in route order, each run linked to the next where the route
// leaves the region: whatever the search makes of them, the route outside
// fits back between the same ends.
ImproveOutcome ImprovePathWithLinks(std::vector<int32_t>& path, const std::vector<uint8_t>& linked,
                                    const ImproveOptions& options);
