// Pixels for the BMP picture of a .tsp file, whose coordinates need not lie
// in the unit square the window's picture maps.
#include <algorithm>

#include "formats/BoundingBox.h"
#include "formats/Formats.h"
#include "nodes/Pixels.h"
#include "picture/Picture.h"

namespace {

// nodes[i]'s pixel from place[i]; the picture's rows grow downward, so Y up
// counts from the box's top.
void Fit(std::vector<TNode>& nodes, const std::vector<TNode>& place, bool yUp) {
  if (place.empty()) return;
  const BoundingBox box = BoxOf(place.size(), [&](std::size_t i) { return place[i]; });
  const Extended minX = box.MinX, minY = box.MinY, maxX = box.MaxX, maxY = box.MaxY;
  const Extended side = std::max(maxX - minX, maxY - minY);
  const Extended scale = side > 0 ? 0.97L / side : 0;
  // The smaller side is centred in the square.
  const Extended offsetX = 0.015L + (0.97L - (maxX - minX) * scale) / 2;
  const Extended offsetY = 0.015L + (0.97L - (maxY - minY) * scale) / 2;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TNode& p = place[i];
    nodes[i].PX = RoundHalfUp(PictureWidth * (offsetX + (p.X - minX) * scale));
    nodes[i].PY = RoundHalfUp(PictureHeight * (offsetY + (yUp ? maxY - p.Y : p.Y - minY) * scale));
  }
}

}  // namespace

void FitPixelsToPicture(std::vector<TNode>& nodes) { Fit(nodes, nodes, false); }

void FitPixelsToPicture(std::vector<TNode>& nodes, const std::vector<TNode>& place) {
  if (place.size() == nodes.size()) Fit(nodes, place, true);
}
