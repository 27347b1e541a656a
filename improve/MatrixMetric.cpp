/*
 * Measures a route with one table lookup per edge.
 */
#include "improve/MatrixMetric.h"

int64_t MatrixRouteLength(const EdgeMatrix& matrix, const std::vector<int32_t>& route, bool closed) {
  int64_t sum = 0;
  for (std::size_t i = 1; i < route.size(); ++i) sum += matrix.At(route[i - 1], route[i]);
  // An empty route must not reach back(); two nodes count their edge twice.
  if (closed && route.size() > 1) sum += matrix.At(route.back(), route.front());
  return sum;
}
