#pragma once
// Edge lengths as the classic .tsp library defines them. Published optimal
// and best-known tour lengths are sums of these integer lengths, so a route
// judged against them must be measured, and improved, in the same metric.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Core.h"

// The edge weight type of a .tsp file; Euclidean is the exact, unrounded
// length of node files (and of the solver).
enum class EdgeMetric { Euclidean, Euc2D, Ceil2D, Att, Geo };

// The name the .tsp file uses (EUC_2D, CEIL_2D, ATT, GEO); "EUCLIDEAN" for
// the plain metric.
const char* MetricName(EdgeMetric metric);

// The metric a .tsp EDGE_WEIGHT_TYPE value names, if it is one of those above.
bool MetricFromName(const std::string& name, EdgeMetric& metric);

// Inline: the improver calls MetricDistance for every edge it weighs.
namespace metric_detail {
// The library's own rounding: nearest integer, halves up, as (int)(x + 0.5).
inline double NearestInt(double v) { return std::floor(v + 0.5); }

// GEO's DDD.MM coordinate to radians, with the library's value of pi: the
// whole degrees are truncated, the fraction is minutes (.30 is half a degree).
inline double GeoRadians(double v) {
  constexpr double Pi = 3.141592;
  const double degrees = std::trunc(v);
  const double minutes = v - degrees;
  return Pi * (degrees + 5.0 * minutes / 3.0) / 180.0;
}
}  // namespace metric_detail

// One edge's length in the metric. Euclidean gives the double sqrt; the
// others give whole numbers (held exactly in a double) computed in double as
// the library's reference code does. GEO takes X as latitude and Y as
// longitude in DDD.MM form (degrees, then minutes as the fraction).
inline double MetricDistance(EdgeMetric metric, double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2, dy = y1 - y2;
  switch (metric) {
    case EdgeMetric::Euclidean: return std::sqrt(dx * dx + dy * dy);
    case EdgeMetric::Euc2D: return metric_detail::NearestInt(std::sqrt(dx * dx + dy * dy));
    case EdgeMetric::Ceil2D: return std::ceil(std::sqrt(dx * dx + dy * dy));
    case EdgeMetric::Att: {
      // Pseudo-Euclidean: the rounded value, raised by one where rounding
      // went down.
      const double r = std::sqrt((dx * dx + dy * dy) / 10.0);
      const double t = metric_detail::NearestInt(r);
      return t < r ? t + 1 : t;
    }
    case EdgeMetric::Geo: {
      constexpr double EarthRadius = 6378.388;
      const double lat1 = metric_detail::GeoRadians(x1), lon1 = metric_detail::GeoRadians(y1);
      const double lat2 = metric_detail::GeoRadians(x2), lon2 = metric_detail::GeoRadians(y2);
      const double q1 = std::cos(lon1 - lon2);
      const double q2 = std::cos(lat1 - lat2);
      const double q3 = std::cos(lat1 + lat2);
      // acos of a value rounded a hair past 1 would be NaN for equal points.
      const double c = std::fmin(1.0, std::fmax(-1.0, 0.5 * ((1.0 + q1) * q2 - (1.0 - q1) * q3)));
      return std::trunc(EarthRadius * std::acos(c) + 1.0);
    }
  }
  return 0;
}

// The length of a route through points (x[i], y[i]), closed by the edge from
// the last back to the first when `closed`. The integer metrics sum exactly.
double MetricRouteLength(EdgeMetric metric, const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<int32_t>& route, bool closed);

// A route of node indices into Nodes as the tool reports it and the
// improver compares it: exact (the solver's Distance, edges summed in
// order) for Euclidean, the metric's sum otherwise, with the closing edge
// when closed.
Extended RouteLengthIn(EdgeMetric metric, const std::vector<int32_t>& route, bool closed);
