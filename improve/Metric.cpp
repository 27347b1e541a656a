#include "improve/Metric.h"

#include <cmath>

namespace {
// The library's own rounding: nearest integer, halves up, as (int)(x + 0.5).
double NearestInt(double v) { return std::floor(v + 0.5); }

// GEO's DDD.MM coordinate to radians, with the library's value of pi: the
// whole degrees are truncated, the fraction is minutes (.30 is half a degree).
double GeoRadians(double v) {
  constexpr double Pi = 3.141592;
  const double degrees = std::trunc(v);
  const double minutes = v - degrees;
  return Pi * (degrees + 5.0 * minutes / 3.0) / 180.0;
}
}  // namespace

const char* MetricName(EdgeMetric metric) {
  switch (metric) {
    case EdgeMetric::Euclidean: return "EUCLIDEAN";
    case EdgeMetric::Euc2D: return "EUC_2D";
    case EdgeMetric::Ceil2D: return "CEIL_2D";
    case EdgeMetric::Att: return "ATT";
    case EdgeMetric::Geo: return "GEO";
  }
  return "EUCLIDEAN";
}

bool MetricFromName(const std::string& name, EdgeMetric& metric) {
  for (EdgeMetric m : {EdgeMetric::Euc2D, EdgeMetric::Ceil2D, EdgeMetric::Att, EdgeMetric::Geo}) {
    if (name == MetricName(m)) {
      metric = m;
      return true;
    }
  }
  return false;
}

double MetricDistance(EdgeMetric metric, double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2, dy = y1 - y2;
  switch (metric) {
    case EdgeMetric::Euclidean: return std::sqrt(dx * dx + dy * dy);
    case EdgeMetric::Euc2D: return NearestInt(std::sqrt(dx * dx + dy * dy));
    case EdgeMetric::Ceil2D: return std::ceil(std::sqrt(dx * dx + dy * dy));
    case EdgeMetric::Att: {
      // Pseudo-Euclidean: the rounded value, raised by one where rounding
      // went down.
      const double r = std::sqrt((dx * dx + dy * dy) / 10.0);
      const double t = NearestInt(r);
      return t < r ? t + 1 : t;
    }
    case EdgeMetric::Geo: {
      constexpr double EarthRadius = 6378.388;
      const double lat1 = GeoRadians(x1), lon1 = GeoRadians(y1);
      const double lat2 = GeoRadians(x2), lon2 = GeoRadians(y2);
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

double MetricRouteLength(EdgeMetric metric, const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<int32_t>& route, bool closed) {
  double sum = 0;
  for (std::size_t i = 1; i < route.size(); ++i)
    sum += MetricDistance(metric, x[route[i - 1]], y[route[i - 1]], x[route[i]], y[route[i]]);
  if (closed && route.size() > 1)
    sum += MetricDistance(metric, x[route.back()], y[route.back()], x[route.front()], y[route.front()]);
  return sum;
}
