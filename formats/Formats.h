#pragma once
// The route-solving field's file formats next to the node file: the .tsp
// coordinate file as input, the TOUR file and an SVG picture as output.
// Nothing here touches the solver's state; the callers pass nodes and routes.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/TspReader.h"
#include "improve/Metric.h"
#include "solver/Core.h"

// A route's kind and lengths, as the TOUR file's COMMENT and the tool state them.
struct RouteLengths {
  bool Closed = false;               // a closed tour; else an open path with fixed ends
  Extended Exact = 0;                // exact Euclidean, the closing edge included when Closed
  bool FreeEnd = false;              // an open path whose end was chosen, not fixed
  bool MatrixOnly = false;           // an EXPLICIT file's: no Euclidean length, Exact is InMetric
  const char* MetricName = nullptr;  // a .tsp file's EDGE_WEIGHT_TYPE; null for a node file
  double InMetric = 0;               // the length in that metric
};

// "3.5 (exact Euclidean)", with ", 4 (EUC_2D)" when a metric is named.
std::string RouteLengthsText(const RouteLengths& lengths);

// The TOUR file: NAME, COMMENT ("Length = N" in the file's metric, the kind of route, open or closed, and its
// lengths), TYPE : TOUR, DIMENSION, TOUR_SECTION with the 1-based ids in
// route order, -1, EOF.
std::string TourText(const std::string& name, const std::vector<int32_t>& route, const RouteLengths& lengths);

// An SVG picture of nodes and route, in the nodes' own coordinates (sets
// beyond 2^120 in size scaled down by a power of two): the view box is the
// points' bounding box with a margin of 3% of its larger side, and the
// picture fills its viewer with the aspect kept. Every node is a grey disc
// sized from the median distance to its nearest neighbour, left out above
// SvgMarkedNodesMost nodes; the route, a polyline, lies above them, and the
// start (red) and end (blue; a closed tour has none) discs, sized from the box, above all. Y grows
// upward when yUp (.tsp files and maps), downward otherwise (node files, as
// in the window). A closed tour is drawn as a polygon, with its closing edge.
constexpr std::size_t SvgMarkedNodesMost = 20000;
std::string SvgText(const std::vector<TNode>& nodes, const std::vector<int32_t>& route, bool yUp,
                    bool closed);

// Pixels for a file whose coordinates are not in the unit square: the
// bounding box, aspect kept, is mapped onto 0.015 .. 0.985 of the picture
// (as Generate places its nodes) and PX, PY set from that.
void FitPixelsToPicture(std::vector<TNode>& nodes);
// The same, with each node placed at place[i] instead (a .tsp file's
// Picture: display data, or a GEO file as a map) and Y up, as the SVG draws
// such files.
void FitPixelsToPicture(std::vector<TNode>& nodes, const std::vector<TNode>& place);
