#pragma once
// The route's chosen ends: a route read from a file fitted to them, and an
// open path whose end is left free made from a closed tour.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the route must start and end, as 0-based node indices.
struct RouteEnds {
  int32_t From = 0;
  int32_t To = 0;        // an open path's last node; unused when Closed or FreeEnd
  bool Closed = false;   // a closed tour from From
  bool FreeEnd = false;  // an open path from From, its end free
};

// Fits a route read from a file (a permutation of the nodes) to ends: a
// closed tour is turned to start at From (a tour the file gives backwards
// stays so), a free end's tour too (it is then cut by CutToFreeEnd), an
// open path is kept or reversed so that it runs from From to To. Returns ""
// or the line that says why the route cannot be used.
std::string FitToEnds(std::vector<int32_t>& route, const RouteEnds& ends);

// Turns a closed tour that starts at its first node into an open path from
// that node with a free end: the longer of the first node's two edges is
// dropped, then the end is moved while that shortens the path (the 2-opt
// move of a free end: the tail after node i reversed, so that i is joined
// to the old end). edge(a, b) is an edge's length.
void CutToFreeEnd(std::vector<int32_t>& route, const std::function<double(int32_t, int32_t)>& edge);

// The end moves of CutToFreeEnd alone, on an open path: repeated while one
// shortens it, at most `rounds` times; returns how many were made.
int32_t MoveFreeEnd(std::vector<int32_t>& route, const std::function<double(int32_t, int32_t)>& edge,
                    int32_t rounds);
