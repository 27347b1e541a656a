/*
 * Measures Route, or one edge, in whichever measure applies: the matrix wins whenever RouteMatrix
 * is set, and the metric argument is then ignored.
 */
#include "app/route/Lengths.h"

#include "app/route/Input.h"
#include "solver/Unit1.h"

RouteLengths MeasureRoute(bool closed, EdgeMetric metric) {
  RouteLengths lengths;
  lengths.Closed = closed;
  if (RouteMatrix) {
    lengths.MatrixOnly = true;
    lengths.MetricName = "EXPLICIT";
    lengths.InMetric = static_cast<double>(MatrixRouteLength(*RouteMatrix, Route, closed));
    // The matrix sum serves as the exact length too, so readers of Exact get the same figure.
    lengths.Exact = static_cast<Extended>(lengths.InMetric);
    return lengths;
  }
  lengths.Exact = RouteLengthIn(EdgeMetric::Euclidean, Route, closed);
  // A Euclidean metric leaves MetricName and InMetric at their defaults.
  if (metric != EdgeMetric::Euclidean) {
    lengths.MetricName = MetricName(metric);
    lengths.InMetric = static_cast<double>(RouteLengthIn(metric, Route, closed));
  }
  return lengths;
}

double EdgeIn(EdgeMetric metric, int32_t a, int32_t b) {
  if (RouteMatrix) return RouteMatrix->At(a, b);
  if (metric == EdgeMetric::Euclidean) return static_cast<double>(Distance(a, b));
  return MetricDistance(metric, static_cast<double>(Nodes[a].X), static_cast<double>(Nodes[a].Y),
                        static_cast<double>(Nodes[b].X), static_cast<double>(Nodes[b].Y));
}
