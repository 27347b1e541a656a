/*
 * Maps metrics to the names .tsp files use and back, and sums edge lengths along a route, over
 * coordinates the caller passes or over the solver's Nodes. Both sums rest on MetricDistance,
 * except that the plain metric over Nodes uses the solver's own RouteLength and Distance.
 */
#include "improve/Metric.h"

#include "solver/Unit1.h"

const char* MetricName(EdgeMetric metric) {
  switch (metric) {
    case EdgeMetric::Euclidean: return "EUCLIDEAN";
    case EdgeMetric::Euc2D: return "EUC_2D";
    case EdgeMetric::Ceil2D: return "CEIL_2D";
    case EdgeMetric::Att: return "ATT";
    case EdgeMetric::Geo: return "GEO";
  }
  // Reached only when metric holds a value outside the enum.
  return "EUCLIDEAN";
}

bool MetricFromName(const std::string& name, EdgeMetric& metric) {
  // Euclidean is left out, so its name fails like an unknown one and metric stays untouched.
  for (EdgeMetric m : {EdgeMetric::Euc2D, EdgeMetric::Ceil2D, EdgeMetric::Att, EdgeMetric::Geo}) {
    if (name == MetricName(m)) {
      metric = m;
      return true;
    }
  }
  return false;
}

double MetricRouteLength(EdgeMetric metric, const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<int32_t>& route, bool closed) {
  double sum = 0;
  for (std::size_t i = 1; i < route.size(); ++i)
    sum += MetricDistance(metric, x[route[i - 1]], y[route[i - 1]], x[route[i]], y[route[i]]);
  // One node has no closing edge; two nodes count their edge twice, so a length of 5 gives 10.
  if (closed && route.size() > 1)
    sum += MetricDistance(metric, x[route.back()], y[route.back()], x[route.front()], y[route.front()]);
  return sum;
}

Extended RouteLengthIn(EdgeMetric metric, const std::vector<int32_t>& route, bool closed) {
  if (metric == EdgeMetric::Euclidean) {
    Extended length = RouteLength(route);
    if (closed && route.size() > 1) length += Distance(route.back(), route.front());
    return length;
  }
  Extended length = 0;
  auto edge = [metric](int32_t a, int32_t b) {
    return MetricDistance(metric, static_cast<double>(Nodes[a].X), static_cast<double>(Nodes[a].Y),
                          static_cast<double>(Nodes[b].X), static_cast<double>(Nodes[b].Y));
  };
  for (size_t i = 1; i < route.size(); ++i) length += edge(route[i - 1], route[i]);
  if (closed && route.size() > 1) length += edge(route.back(), route.front());
  return length;
}
