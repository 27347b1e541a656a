// The TOUR file. The format was made for closed tours; readers that close
// this one add the edge from the last node back to the first, so the
// COMMENT says that the route is open and gives its own length.
#include <string>

#include "formats/Formats.h"
#include "nodes/NumberText.h"
#include "formats/Printable.h"

std::string TourText(const std::string& name, const std::vector<int32_t>& route, Extended length) {
  std::string text;
  text.reserve(route.size() * 8 + 200);
  // One line whatever the name holds: a line break in it would start a
  // header entry of its own.
  text += "NAME : " + PrintableText(name, 200, true) + "\n";
  text += "COMMENT : open route from node " + std::to_string(route.empty() ? 0 : route.front() + 1) +
          " to node " + std::to_string(route.empty() ? 0 : route.back() + 1) + ", length " +
          NumberToText(length) + "\n";
  text += "TYPE : TOUR\n";
  text += "DIMENSION : " + std::to_string(route.size()) + "\n";
  text += "TOUR_SECTION\n";
  for (const int32_t node : route) {
    text += std::to_string(node + 1);
    text += '\n';
  }
  text += "-1\nEOF\n";
  return text;
}
