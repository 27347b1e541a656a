// Pixels for the BMP picture of a .tsp file, whose coordinates need not lie
// in the unit square the window's picture maps.
#include <algorithm>

#include "formats/BoundingBox.h"
#include "formats/Formats.h"
#include "nodes/Pixels.h"
#include "picture/Picture.h"

void FitPixelsToPicture(std::vector<TNode>& nodes) {
  if (nodes.empty()) return;
  const BoundingBox box = BoxOf(nodes.size(), [&](std::size_t i) { return nodes[i]; });
  const Extended minX = box.MinX, minY = box.MinY, maxX = box.MaxX, maxY = box.MaxY;
  const Extended side = std::max(maxX - minX, maxY - minY);
  const Extended scale = side > 0 ? 0.97L / side : 0;
  // The smaller side is centred in the square.
  const Extended offsetX = 0.015L + (0.97L - (maxX - minX) * scale) / 2;
  const Extended offsetY = 0.015L + (0.97L - (maxY - minY) * scale) / 2;
  for (TNode& n : nodes) {
    n.PX = RoundHalfUp(PictureWidth * (offsetX + (n.X - minX) * scale));
    n.PY = RoundHalfUp(PictureHeight * (offsetY + (n.Y - minY) * scale));
  }
}
