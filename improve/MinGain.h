#pragma once
// The least gain the search takes for a real one.
//
// The .tsp metrics search the coordinates as given. Their lengths are whole
// numbers, so below about 2^50 every sum of a move's few lengths is exact
// and any gain under one is no gain. The reader accepts coordinates up to
// 1e153, though, and far past 2^53 a length is a rounded double: the sums
// of a move and of its reverse then differ by rounding alone, and an
// absolute floor of 0.5 let the search swap two moves back and forth for
// ever. A floor some 30000 times above the worst rounding of a move's sum
// (up to 25 lengths of at most the longest edge each) keeps every accepted
// move a true shortening of the sum, so the search ends on every input.
#include <algorithm>
#include <cmath>
#include <vector>

#include "improve/Metric.h"

inline double SearchMinGain(EdgeMetric metric, const std::vector<double>& x, const std::vector<double>& y) {
  // Euclidean coordinates are scaled into the unit square: lengths are at
  // most sqrt(2), and 1e-12 sits far above their rounding.
  if (metric == EdgeMetric::Euclidean) return 1e-12;
  double longest = 0;
  if (metric == EdgeMetric::Geo) {
    longest = 20040;  // half the earth's girth in the metric's kilometres
  } else if (!x.empty()) {
    const auto [minX, maxX] = std::minmax_element(x.begin(), x.end());
    const auto [minY, maxY] = std::minmax_element(y.begin(), y.end());
    longest = std::hypot(*maxX - *minX, *maxY - *minY) + 1;
  }
  return std::max(0.5, longest * 1e-10);
}
