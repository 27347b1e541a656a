// The TOUR file. The format was made for closed tours, and readers add the
// edge from the last node back to the first on their own; so the COMMENT
// says which kind of route the file holds and gives the lengths, an open
// path's without that edge.
#include <cstdio>
#include <string>

#include "formats/Formats.h"
#include "formats/Printable.h"
#include "nodes/NumberText.h"

std::string RouteLengthsText(const RouteLengths& lengths) {
  std::string text = lengths.MatrixOnly ? "" : NumberToText(lengths.Exact) + " (exact Euclidean)";
  if (lengths.MetricName) {
    // The library's lengths are whole numbers, exact in a double up to 2^53.
    char number[40];
    std::snprintf(number, sizeof number, "%.0f", lengths.InMetric);
    text += std::string(lengths.MatrixOnly ? "" : ", ") + number + " (" + lengths.MetricName + ")";
  }
  return text;
}

std::string TourText(const std::string& name, const std::vector<int32_t>& route,
                     const RouteLengths& lengths) {
  std::string text;
  text.reserve(route.size() * 8 + 300);
  const std::string first = std::to_string(route.empty() ? 0 : route.front() + 1);
  const std::string last = std::to_string(route.empty() ? 0 : route.back() + 1);
  // One line whatever the name holds: a line break in it would start a
  // header entry of its own.
  text += "NAME : " + PrintableText(name, 200, true) + "\n";
  // "Length = N" first, in the file's metric, as other solvers write it:
  // wrappers of those read the length from there.
  char number[40];
  if (lengths.MetricName) std::snprintf(number, sizeof number, "%.0f", lengths.InMetric);
  text +=
      "COMMENT : Length = " + (lengths.MetricName ? std::string(number) : NumberToText(lengths.Exact)) + ", ";
  if (lengths.Closed) {
    text += "closed tour from node " + first + ", length " + RouteLengthsText(lengths) +
            " with the edge back to node " + first + "\n";
  } else {
    text += std::string(lengths.FreeEnd ? "open path with free end" : "open path with fixed ends") +
            " from node " + first + " to node " + last + ", not a closed tour: length " +
            RouteLengthsText(lengths) + " without an edge back to node " + first + "\n";
  }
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
