// The TOUR reader. Ids are checked as they come, so that the first wrong
// line is the one named; a node left out is known only at the end.
#include "formats/TourReader.h"

#include <cstddef>
#include <utility>

#include "formats/HeaderText.h"
#include "formats/Printable.h"
#include "nodes/Errors.h"

namespace {

// The route so far, and which nodes it has taken.
struct Taken {
  int32_t Nodes;
  std::vector<int32_t> Route;
  // Indexed by id - 1, so node 1 is Seen[0].
  std::vector<bool> Seen;

  // nodes must not be negative: the cast to size_t would turn it into a huge size.
  explicit Taken(int32_t nodes) : Nodes(nodes), Seen(static_cast<std::size_t>(nodes), false) {
    Route.reserve(static_cast<std::size_t>(nodes));
  }

  // Takes a 1-based id and stores it 0-based: with 12 nodes, "7" sets Seen[6] and appends 6 to
  // Route.
  void Add(const std::string& field, std::size_t line) {
    const int64_t id = PositiveCount(field, Nodes);
    // Zero stands for a field that is no number in range. It has to be refused before id - 1 is
    // used as an index below.
    if (id == 0)
      RefuseLine(line, "node " + QuotedField(field, true) + " is not a node number from 1 to " +
                           std::to_string(Nodes));
    if (Seen[id - 1]) RefuseLine(line, "node " + field + " appears twice");
    Seen[id - 1] = true;
    Route.push_back(static_cast<int32_t>(id - 1));
  }

  // Add lets in neither repeats nor ids out of range, so a route without gaps has exactly Nodes
  // entries. Only the lowest missing node is named. Route is moved out, so this is called once, at
  // the end.
  std::vector<int32_t> Done() {
    for (std::size_t i = 0; i < Seen.size(); ++i)
      if (!Seen[i])
        RefuseLine(0, "node " + std::to_string(i + 1) + " missing: the route names " +
                          std::to_string(Route.size()) + " of " + std::to_string(Nodes) + " nodes");
    return std::move(Route);
  }
};

}  // namespace

std::vector<int32_t> ParseTourText(const std::string& bytes, int32_t nodeCount) {
  std::vector<std::string> lines;
  // A byte-order mark left in place would hide a leading digit from the test for a plain list.
  std::size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos <= bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(TrimBlanks(bytes.substr(pos, end - pos)));
    // When no line break is left, end is bytes.size() and this steps past it, which ends the loop.
    pos = end + 1;
  }
  Taken taken(nodeCount);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].empty()) ++at;
  // None of the header keys accepted below starts with a digit or a minus, so the first character
  // decides.
  const bool plain =
      at < lines.size() && (lines[at][0] == '-' || (lines[at][0] >= '0' && lines[at][0] <= '9'));
  if (plain) {
    for (; at < lines.size(); ++at) {
      if (lines[at].empty()) continue;
      if (SplitFields(lines[at]).size() != 1)
        RefuseLine(at + 1, QuotedField(lines[at], true) + " is not one node number");
      taken.Add(lines[at], at + 1);
    }
    return taken.Done();
  }

  // The header, up to TOUR_SECTION.
  for (;; ++at) {
    // Empty text also ends here, as it has no first line to make it a plain list.
    if (at == lines.size()) RefuseLine(0, "no TOUR_SECTION in the file");
    const std::string& line = lines[at];
    if (line.empty()) continue;
    const std::string upper = UpperAscii(line);
    if (upper == "TOUR_SECTION" || TrimBlanks(upper.substr(0, upper.find(':'))) == "TOUR_SECTION") break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      RefuseLine(at + 1, QuotedField(line, true) + " is not a \"KEY : VALUE\" header line");
    const std::string key = UpperAscii(TrimBlanks(line.substr(0, colon)));
    const std::string value = TrimBlanks(line.substr(colon + 1));
    if (key == "NAME" || key == "COMMENT") continue;
    if (key == "TYPE") {
      if (UpperAscii(value) != "TOUR")
        RefuseLine(at + 1, "TYPE " + QuotedField(value, true) + " is not TOUR");
    } else if (key == "DIMENSION") {
      // The bound is INT32_MAX, not nodeCount, so that a DIMENSION too large for the input gets
      // the message with both counts.
      const int64_t dimension = PositiveCount(value, INT32_MAX);
      if (dimension == 0)
        RefuseLine(at + 1, "DIMENSION " + QuotedField(value, true) + " is not a node count");
      if (dimension != nodeCount)
        RefuseLine(at + 1,
                   "DIMENSION " + value + " but the input has " + std::to_string(nodeCount) + " nodes");
    } else {
      RefuseLine(at + 1, "unknown header entry " + QuotedField(key, true));
    }
  }
  // The ids, up to -1, EOF or the end; after -1 only EOF.
  bool ended = false;
  // The first ++at steps over the TOUR_SECTION line itself.
  for (++at; at < lines.size(); ++at) {
    if (lines[at].empty()) continue;
    if (UpperAscii(lines[at]) == "EOF") break;
    for (const std::string& field : SplitFields(lines[at])) {
      // Tested before the field is looked at, so a second -1 is refused too, as is the 4 in "3 -1
      // 4".
      if (ended) RefuseLine(at + 1, QuotedField(field, true) + " after the end of the tour (-1)");
      if (field == "-1")
        ended = true;
      else
        taken.Add(field, at + 1);
    }
  }
  return taken.Done();
}
