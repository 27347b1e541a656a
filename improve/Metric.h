#pragma once
// Edge lengths as the classic .tsp library defines them. Published optimal
// and best-known tour lengths are sums of these integer lengths, so a route
// judged against them must be measured, and improved, in the same metric.
#include <cstdint>
#include <string>
#include <vector>

// The edge weight type of a .tsp file; Euclidean is the exact, unrounded
// length of node files (and of the solver).
enum class EdgeMetric { Euclidean, Euc2D, Ceil2D, Att, Geo };

// The name the .tsp file uses (EUC_2D, CEIL_2D, ATT, GEO); "EUCLIDEAN" for
// the plain metric.
const char* MetricName(EdgeMetric metric);

// The metric a .tsp EDGE_WEIGHT_TYPE value names, if it is one of those above.
bool MetricFromName(const std::string& name, EdgeMetric& metric);

// One edge's length in the metric. Euclidean gives the double sqrt; the
// others give whole numbers (held exactly in a double) computed in double as
// the library's reference code does. GEO takes X as latitude and Y as
// longitude in DDD.MM form (degrees, then minutes as the fraction).
double MetricDistance(EdgeMetric metric, double x1, double y1, double x2, double y2);

// The length of a route through points (x[i], y[i]), closed by the edge from
// the last back to the first when `closed`. The integer metrics sum exactly.
double MetricRouteLength(EdgeMetric metric, const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<int32_t>& route, bool closed);
