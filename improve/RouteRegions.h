#pragma once
#include <cstdint>
#include <vector>

#include "improve/Metric.h"

// A cut of the route by region: the plane split into strips of about
// equal counts of nodes, each strip into cells the same way. A region
// holds the route positions in its cell, in route order; the route runs
// through it in several runs, each linked to the next where the route
// leaves the region. Cut by route positions alone, a stretch borders
// others that are not next to it along the route, and no round searched
// across those borders: on the solver's route through 10^6 uniform points
// cut into 32 stretches, 1.3% of the nodes had one of their 5 nearest
// neighbours in another stretch in both rounds; with 6 x 6 cells instead
// of the second round's stretches, 0.02%.
struct TRegions {
  std::vector<int32_t> Start;      // region j holds Positions[Start[j] .. Start[j + 1])
  std::vector<int32_t> Positions;  // route positions, region by region, each in route order
  // Per route position, its two neighbours' positions once the round is
  // done (-1: an open route's end); written for a region's positions only
  // by the thread that searches it.
  std::vector<int32_t> Adjacent;
};

// The regions of `route` cut into about `count` cells; `shifted` moves
// every cut by half a cell. Adjacent starts as the route's own.
TRegions CutByRegion(const std::vector<int32_t>& route, bool closed, int32_t count, bool shifted);

// The regions searched side by side each keep the route one piece on
// their own, but together they may not: a region's links stand for the
// route outside it as it was, and the other regions changed that. The
// adjacency then holds several cycles (an open route's ends joined for
// the count); each is joined to a neighbour's by the cheapest exchange of
// one edge of each for two edges between them, over a grid of about two
// positions a cell. An open route's ends stay joined, so stay its ends.
void JoinCycles(TRegions& r, const std::vector<int32_t>& route, bool closed, EdgeMetric metric);

// The route the regions' adjacency describes, from route.front(); false
// (route unchanged) if it does not visit every position once and, open,
// end where it ended.
bool FollowAdjacency(const TRegions& r, std::vector<int32_t>& route, bool closed);
