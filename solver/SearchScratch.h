#pragma once
// The exact search's own buffers, kept per thread and reused from one
// search to the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Extended.h"

struct SearchScratch {
  int32_t Free = 0;              // free nodes of the running search
  std::vector<int32_t> Node;     // local index -> node: 0 the start, 1..Free free, Free+1 the last
  std::vector<Extended> D;       // Distance between local indices, exactly as Distance gives it
  std::vector<double> Dd;        // the same in double, for bounds only
  std::vector<float> Rest;       // Held-Karp: shortest finish from a free node through a set, scaled
  std::vector<float> DF;         // free-to-free distances, scaled, Width per row
  std::vector<float> LastF;      // free-to-last distances, scaled
  int32_t Width = 0;             // row length of the float tables, a multiple of 4
  double Scale = 1;              // the largest distance of the search
  std::vector<int32_t> Lists;    // the candidate list of every depth
  std::vector<int32_t> LocalPath;  // local index of Path[Depth0 + k]
  std::vector<int32_t> Tour;     // heuristic path for the first upper bound
  std::vector<double> Pi;        // spanning-tree penalties per local index
  std::vector<double> Dp;        // Dd with the penalties of both ends added
  double PiSlack = 0;            // what the bound gives up for rounding of the penalties
  std::vector<double> Key;       // spanning-tree work arrays
  std::vector<int32_t> Parent;
  std::vector<char> InTree;
  std::vector<int32_t> Spot;     // per free node: the first free node with the same X and Y bits
  bool Repeats = false;          // whether two free nodes share a spot
  int32_t Depth0 = 0;            // Depth of the top-level call
  int32_t BoundKind = 0;         // 0 none, 1 Held-Karp table of every set, 2 ranked table of small sets
  int32_t TableLimit = 0;        // largest set the ranked table holds; spanning trees above
  std::vector<uint32_t> Choose;  // binomial coefficients, 33 x 33
  std::vector<size_t> SizeBase;  // first row of each set size in the ranked table
  bool Recorded = false;         // whether the search wrote a path
};
