// The SVG picture. Numbers are written as number text, which gives the same
// bytes on every target. Every size follows the points: the side of their
// bounding box for the margin and the start and end marks, the median
// distance to the nearest neighbour for the point marks and the route's
// width, so that a set in the unit square and one in metres look alike and
// dense towns stay readable beside empty land.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "formats/BoundingBox.h"
#include "formats/Formats.h"
#include "nodes/NumberText.h"

namespace {

// Beyond this magnitude a viewer's single-precision arithmetic overflows;
// larger sets are written scaled down by a power of two, which is exact.
constexpr int LargestExponent = 120;

// The sizes, in parts of the bounding box's larger side (...OfSide) or of
// the median nearest-neighbour distance (...OfGap).
constexpr double MarginOfSide = 0.03;
constexpr double EndMarkOfSide = 0.008;  // start and end: visible however many points
constexpr double MarkOfGap = 0.35;       // point marks: neighbours' marks keep apart
constexpr double LineOfGap = 0.1;        // the route: thinner than the marks
constexpr double SmallestOfSide = 0.0002;
constexpr double MarkMostOfSide = 0.004;
constexpr double LineMostOfSide = 0.0015;

struct Point {
  Extended X, Y;
};

std::string Num(Extended value) { return NumberToText(value); }

std::string Circle(const Point& p, Extended radius, const std::string& style) {
  return "<circle cx=\"" + Num(p.X) + "\" cy=\"" + Num(p.Y) + "\" r=\"" + Num(radius) + "\"" + style + "/>\n";
}

// The median distance from a point to its nearest other point, in parts of
// side, leaving out repeated points; 0 when no two points differ. A grid of
// about two points a cell, searched ring by ring around each point's cell.
double MedianNearestGap(const std::vector<Point>& points, Extended minX, Extended minY, Extended side) {
  const std::size_t n = points.size();
  if (n < 2) return 0;
  std::vector<double> u(n), v(n);
  for (std::size_t i = 0; i < n; ++i) {
    u[i] = static_cast<double>((points[i].X - minX) / side);
    v[i] = static_cast<double>((points[i].Y - minY) / side);
  }
  const int cells = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n) / 2)));
  const auto cellOf = [&](double t) { return std::min(cells - 1, std::max(0, static_cast<int>(t * cells))); };
  std::vector<std::size_t> first(static_cast<std::size_t>(cells) * cells + 1, 0), order(n);
  for (std::size_t i = 0; i < n; ++i)
    ++first[static_cast<std::size_t>(cellOf(v[i])) * cells + cellOf(u[i]) + 1];
  for (std::size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
  std::vector<std::size_t> fill(first.begin(), first.end() - 1);
  for (std::size_t i = 0; i < n; ++i)
    order[fill[static_cast<std::size_t>(cellOf(v[i])) * cells + cellOf(u[i])]++] = i;

  const double cellSide = 1.0 / cells;
  std::vector<double> gaps;
  gaps.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int cx = cellOf(u[i]), cy = cellOf(v[i]);
    double best = INFINITY;  // squared
    for (int r = 0; r < cells; ++r) {
      for (int y = std::max(0, cy - r); y <= std::min(cells - 1, cy + r); ++y) {
        // Ring r: whole rows at its top and bottom, two cells in between.
        const bool edgeRow = y == cy - r || y == cy + r;
        for (int x = cx - r; x <= cx + r; x += edgeRow ? 1 : 2 * r) {
          if (x < 0 || x >= cells) continue;
          const std::size_t cell = static_cast<std::size_t>(y) * cells + x;
          for (std::size_t k = first[cell]; k < first[cell + 1]; ++k) {
            const double du = u[order[k]] - u[i], dv = v[order[k]] - v[i];
            const double d = du * du + dv * dv;
            if (d > 0 && d < best) best = d;
          }
        }
      }
      // Every cell beyond ring r lies at least r cells away.
      if (best <= r * cellSide * r * cellSide) break;
    }
    if (best < INFINITY) gaps.push_back(std::sqrt(best));
  }
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

// The picture's sizes, in its own units.
struct Sizes {
  Extended BoxX, BoxY, BoxW, BoxH;  // the view box: the points' box and a margin
  Extended Mark, Line, EndMark;     // point marks' radius, the route's width, the end marks' radius
};

// The sizes that follow the points: box for the margin and the end marks,
// the median nearest-neighbour gap in sample (every step-th point) for the
// point marks and the route's width.
Sizes SizesFor(const BoundingBox& box, const std::vector<Point>& sample, std::size_t step) {
  // One spot, or none: sizes as if the points spanned 1.
  Extended side = std::max(box.MaxX - box.MinX, box.MaxY - box.MinY);
  if (!(side > 0)) side = 1;
  const Extended margin = side * MarginOfSide;
  Sizes sizes;
  sizes.BoxX = box.MinX - margin;
  sizes.BoxY = box.MinY - margin;
  sizes.BoxW = box.MaxX - box.MinX + 2 * margin;
  sizes.BoxH = box.MaxY - box.MinY + 2 * margin;
  double gap = MedianNearestGap(sample, box.MinX, box.MinY, side) / std::sqrt(static_cast<double>(step));
  if (!(gap > 0)) gap = 1;  // no two points apart: the largest sizes
  const auto sized = [&](double parts, double most) {
    return side * static_cast<Extended>(std::min(most, std::max(SmallestOfSide, parts * gap)));
  };
  sizes.Mark = sized(MarkOfGap, MarkMostOfSide);
  sizes.Line = sized(LineOfGap, LineMostOfSide);
  sizes.EndMark = side * static_cast<Extended>(EndMarkOfSide);
  return sizes;
}

// The XML declaration, the svg element with its view box and the white ground.
std::string Opening(const Sizes& sizes) {
  const std::string x = Num(sizes.BoxX), y = Num(sizes.BoxY), w = Num(sizes.BoxW), h = Num(sizes.BoxH);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" viewBox=\"" +
         x + " " + y + " " + w + " " + h + "\">\n" + "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"" + w +
         "\" height=\"" + h + "\" fill=\"white\"/>\n";
}

}  // namespace

std::string SvgText(const std::vector<TNode>& nodes, const std::vector<int32_t>& route, bool yUp,
                    bool closed) {
  Extended largest = 0;
  for (const TNode& n : nodes) largest = std::max({largest, std::fabs(n.X), std::fabs(n.Y)});
  const Extended scale = largest > std::ldexp(1.0L, LargestExponent)
                             ? std::ldexp(1.0L, LargestExponent - std::ilogb(largest) - 1)
                             : 1;
  // Y up negates Y: the picture's Y grows downward. 0 - y keeps 0 as 0.
  // Made point by point: a copy of ten million nodes would double the memory.
  const auto pointOf = [&](std::size_t i) {
    return Point{nodes[i].X * scale, yUp ? 0 - nodes[i].Y * scale : nodes[i].Y * scale};
  };

  const BoundingBox box = BoxOf(nodes.size(), pointOf);

  const bool marked = nodes.size() <= SvgMarkedNodesMost;
  // Without marks the gap only sets the route's width: every step-th point
  // gives nearly the same median, step^0.5 times larger, for far less work.
  const std::size_t step = marked ? 1 : nodes.size() / SvgMarkedNodesMost + 1;
  std::vector<Point> sample;
  sample.reserve(nodes.size() / step + 1);
  for (std::size_t i = 0; i < nodes.size(); i += step) sample.push_back(pointOf(i));
  const Sizes sizes = SizesFor(box, sample, step);

  std::string svg;
  svg.reserve(nodes.size() * (marked ? 90 : 40) + 1000);
  svg += Opening(sizes);
  if (marked) {
    svg += "<g fill=\"#8a8a8a\">\n";
    for (const Point& p : sample) svg += Circle(p, sizes.Mark, "");
    svg += "</g>\n";
  }
  if (route.size() > 1) {
    // A closed tour is a polygon: the edge back to the start is part of it.
    svg += std::string(closed ? "<polygon" : "<polyline") +
           " fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(sizes.Line) +
           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" points=\"";
    for (std::size_t i = 0; i < route.size(); ++i) {
      if (i > 0) svg += ' ';
      const Point p = pointOf(route[i]);
      svg += Num(p.X) + "," + Num(p.Y);
    }
    svg += "\"/>\n";
  }
  // The end mark last: with one node the start is the end, as in the window.
  // A closed tour ends where it starts, and its last node lies next to the
  // first, so a blue disc there would hide the red one: it has none.
  if (!route.empty()) {
    const std::string ring = " stroke=\"white\" stroke-width=\"" + Num(sizes.EndMark / 4) + "\"";
    svg += Circle(pointOf(route.front()), sizes.EndMark, " fill=\"red\"" + ring);
    if (!closed || route.size() == 1)
      svg += Circle(pointOf(route.back()), sizes.EndMark, " fill=\"blue\"" + ring);
  }
  svg += "</svg>\n";
  return svg;
}
