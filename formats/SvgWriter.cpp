// The SVG picture. Numbers are written as number text, which gives the same
// bytes on every target; the sizes of marks and lines follow the bounding
// box, so a set in the unit square and one in metres look alike.
#include <algorithm>
#include <string>

#include "formats/Formats.h"
#include "nodes/NumberText.h"

namespace {
std::string Num(Extended value) { return NumberToText(value); }

std::string Circle(const TNode& node, Extended radius, const char* style) {
  return "<circle cx=\"" + Num(node.X) + "\" cy=\"" + Num(node.Y) + "\" r=\"" + Num(radius) + "\" " + style +
         "/>\n";
}
}  // namespace

std::string SvgText(const std::vector<TNode>& nodes, const std::vector<int32_t>& route) {
  Extended minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!nodes.empty()) {
    minX = maxX = nodes[0].X;
    minY = maxY = nodes[0].Y;
  }
  for (const TNode& n : nodes) {
    minX = std::min(minX, n.X);
    maxX = std::max(maxX, n.X);
    minY = std::min(minY, n.Y);
    maxY = std::max(maxY, n.Y);
  }
  // One spot, or none: marks and margin sized as if the points spanned 1.
  Extended side = std::max(maxX - minX, maxY - minY);
  if (!(side > 0)) side = 1;
  const Extended margin = side * 0.03L;
  const Extended boxX = minX - margin, boxY = minY - margin;
  const Extended boxW = maxX - minX + 2 * margin, boxH = maxY - minY + 2 * margin;
  // 800 pixels on the larger side; the smaller one keeps the aspect.
  const long long pixelW = std::max(1LL, static_cast<long long>(800 * boxW / std::max(boxW, boxH) + 0.5L));
  const long long pixelH = std::max(1LL, static_cast<long long>(800 * boxH / std::max(boxW, boxH) + 0.5L));
  const Extended ring = side * 0.004L, line = side * 0.0015L;

  std::string svg;
  svg.reserve(nodes.size() * 90 + 1000);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(pixelW) + "\" height=\"" +
         std::to_string(pixelH) + "\" viewBox=\"" + Num(boxX) + " " + Num(boxY) + " " + Num(boxW) + " " +
         Num(boxH) + "\">\n";
  svg += "<rect x=\"" + Num(boxX) + "\" y=\"" + Num(boxY) + "\" width=\"" + Num(boxW) + "\" height=\"" +
         Num(boxH) + "\" fill=\"white\"/>\n";
  if (route.size() > 1) {
    svg += "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(line) +
           "\" stroke-linejoin=\"round\" points=\"";
    for (std::size_t i = 0; i < route.size(); ++i) {
      if (i > 0) svg += ' ';
      svg += Num(nodes[route[i]].X) + "," + Num(nodes[route[i]].Y);
    }
    svg += "\"/>\n";
  }
  svg += "<g fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(line) + "\">\n";
  for (const TNode& n : nodes) svg += Circle(n, ring, "");
  svg += "</g>\n";
  // The end mark last: with one node the start is the end, as in the window.
  if (!route.empty()) {
    svg += Circle(nodes[route.front()], ring * 2, "fill=\"red\"");
    svg += Circle(nodes[route.back()], ring * 2, "fill=\"blue\"");
  }
  svg += "</svg>\n";
  return svg;
}
