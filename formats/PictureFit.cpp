// Pixels for the BMP picture of a .tsp file, whose coordinates need not lie
// in the unit square the window's picture maps.
#include <algorithm>

#include "formats/Formats.h"
#include "nodes/Pixels.h"
#include "picture/Picture.h"

void FitPixelsToPicture(std::vector<TNode>& nodes) {
  if (nodes.empty()) return;
  Extended minX = nodes[0].X, minY = nodes[0].Y, maxX = minX, maxY = minY;
  for (const TNode& n : nodes) {
    minX = std::min(minX, n.X);
    maxX = std::max(maxX, n.X);
    minY = std::min(minY, n.Y);
    maxY = std::max(maxY, n.Y);
  }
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
