#pragma once
// A route read back: a TOUR file of the library, as TourText writes it, or
// a plain list of node numbers.
#include <cstdint>
#include <string>
#include <vector>

// Reads a route through nodeCount nodes and returns it as 0-based node
// indices. The text is either a TOUR file (header entries NAME, COMMENT,
// TYPE : TOUR, DIMENSION, then TOUR_SECTION with 1-based ids, as many a line
// as there are, ended by -1, EOF or the end of the text) or, when its first
// line is a number, one 1-based node number a line. The route must name
// every node once. Raises a conversion error whose one-line message names
// the line and what is wrong ("line 9: node 7 appears twice", "node 12
// missing").
std::vector<int32_t> ParseTourText(const std::string& bytes, int32_t nodeCount);
