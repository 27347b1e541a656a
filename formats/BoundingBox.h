#pragma once
// The bounding box of a point set: the one loop behind the SVG picture's
// view box, the picture fit of .tsp coordinates and the benchmark
// yardstick's grid.
#include <algorithm>
#include <cstddef>

#include "solver/Core.h"

struct BoundingBox {
  Extended MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// The box of pointOf(0) .. pointOf(count - 1), each a point with X and Y
// (Extended or double); all 0 when count is 0. A function rather than a list, so that a caller
// with millions of nodes makes no copy of them.
template <typename PointOf>
BoundingBox BoxOf(std::size_t count, PointOf pointOf) {
  BoundingBox box;
  if (count == 0) return box;
  box.MinX = box.MaxX = pointOf(0).X;
  box.MinY = box.MaxY = pointOf(0).Y;
  for (std::size_t i = 0; i < count; ++i) {
    const auto p = pointOf(i);
    box.MinX = std::min<Extended>(box.MinX, p.X);
    box.MaxX = std::max<Extended>(box.MaxX, p.X);
    box.MinY = std::min<Extended>(box.MinY, p.Y);
    box.MaxY = std::max<Extended>(box.MaxY, p.Y);
  }
  return box;
}
