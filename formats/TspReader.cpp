// The .tsp reader. The format's files come from many hands: keys in any
// case, blanks or none around the colon, tabs between the numbers, CR LF,
// a byte-order mark; all of that is read. What the solver cannot use (other
// distance types, explicit matrices, other problem types) is refused with
// the line that says so.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nodes/Errors.h"
#include "formats/Formats.h"
#include "nodes/NumberText.h"
#include "formats/Printable.h"

namespace {

[[noreturn]] void Refuse(std::size_t line, const std::string& what) {
  throw NorrevikError(ErrorKind::Convert, line > 0 ? "line " + std::to_string(line) + ": " + what : what);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Where a reader stands in the file's bytes: lines end at LF, a final
// line needs none, and a byte-order mark before the first line is dropped.
struct LineCursor {
  const std::string& Bytes;
  std::size_t Pos;
  std::size_t Number;  // 1-based number of the line NextLine gave last
};

LineCursor StartLines(const std::string& bytes) {
  return LineCursor{bytes, bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? std::size_t{3} : 0, 0};
}

// The next line, trimmed of blanks and CR; false at the end of the bytes.
bool NextLine(LineCursor& cursor, std::string& line) {
  if (cursor.Pos >= cursor.Bytes.size()) return false;
  std::size_t end = cursor.Bytes.find('\n', cursor.Pos);
  if (end == std::string::npos) end = cursor.Bytes.size();
  line = Trim(cursor.Bytes.substr(cursor.Pos, end - cursor.Pos));
  cursor.Pos = end + 1;
  ++cursor.Number;
  return true;
}

// A whole decimal number from 1 to max, or 0 when the text is anything else.
int64_t PositiveCount(const std::string& text, int64_t max) {
  if (text.empty() || text.size() > 18) return 0;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= max ? value : 0;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    if (pos > start) fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

bool IsSectionLine(const std::string& trimmed, const char* section) {
  const std::string upper = Upper(trimmed);
  const std::string name = section;
  if (upper.compare(0, name.size(), name) != 0) return false;
  const std::string rest = Trim(upper.substr(name.size()));
  return rest.empty() || rest == ":";
}

// The largest coordinate every length can be measured with: the file's
// metric works in doubles, where two points at most 2e153 apart in X and in
// Y are 8e306 apart squared, still finite (doubles end near 1.8e308), and
// the solver's Extended has room to spare.
constexpr Extended LargestCoordinate = 1e153L;

Extended Coordinate(const std::string& text, std::size_t line, const char* axis) {
  Extended value = 0;
  try {
    value = TextToNumber(text);
  } catch (const NorrevikError&) {
    Refuse(line, std::string(axis) + " " + QuotedField(text, true) + " is not a number");
  }
  if (!(value >= -LargestCoordinate && value <= LargestCoordinate))
    Refuse(line,
           std::string(axis) + " " + QuotedField(text, true) +
               " is out of range: coordinates go from -1e153 to 1e153, where every distance stays finite");
  return value;
}

}  // namespace

bool LooksLikeTsp(const std::string& bytes) {
  LineCursor cursor = StartLines(bytes);
  std::string line;
  while (NextLine(cursor, line)) {
    if (line.empty()) continue;
    std::size_t i = 0;
    while (i < line.size() && IsKeyChar(line[i])) ++i;
    if (i == 0) return false;
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i < line.size() && line[i] == ':';
  }
  return false;
}

namespace {

// The header, up to NODE_COORD_SECTION: NAME and EDGE_WEIGHT_TYPE go into
// file; returns DIMENSION.
int64_t ReadHeader(LineCursor& cursor, TspFile& file) {
  std::string line;
  int64_t dimension = 0;
  bool haveType = false;
  for (;;) {
    if (!NextLine(cursor, line)) Refuse(0, "no NODE_COORD_SECTION in the file");
    const std::size_t number = cursor.Number;
    if (line.empty()) continue;
    if (IsSectionLine(line, "NODE_COORD_SECTION")) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      Refuse(number, QuotedField(line, true) + " is not a \"KEY : VALUE\" header line");
    const std::string key = Upper(Trim(line.substr(0, colon)));
    const std::string value = Trim(line.substr(colon + 1));
    const std::string upperValue = Upper(value);
    if (key == "NAME") {
      file.Name = value;
    } else if (key == "COMMENT") {
    } else if (key == "TYPE") {
      if (upperValue != "TSP") Refuse(number, "TYPE " + QuotedField(value, true) + " is not TSP");
    } else if (key == "DIMENSION") {
      dimension = PositiveCount(value, INT32_MAX - 1);
      if (dimension == 0)
        Refuse(number, "DIMENSION " + QuotedField(value, true) + " is not a node count from 1 to 2147483646");
    } else if (key == "EDGE_WEIGHT_TYPE") {
      if (!MetricFromName(upperValue, file.Metric))
        Refuse(number, "EDGE_WEIGHT_TYPE " + QuotedField(value, true) +
                           " is not supported, only EUC_2D, CEIL_2D, ATT and GEO");
      haveType = true;
    } else if (key == "NODE_COORD_TYPE") {
      if (upperValue != "TWOD_COORDS")
        Refuse(number, "NODE_COORD_TYPE " + QuotedField(value, true) + " is not TWOD_COORDS");
    } else if (key == "DISPLAY_DATA_TYPE") {
      // How other programs draw the file; the coordinates serve for that here.
    } else {
      Refuse(number, "unknown header entry " + QuotedField(key, true));
    }
  }
  if (dimension == 0) Refuse(cursor.Number, "NODE_COORD_SECTION before any DIMENSION");
  if (!haveType) Refuse(cursor.Number, "NODE_COORD_SECTION before any EDGE_WEIGHT_TYPE");
  return dimension;
}

// The node section's dimension lines, into nodes in the order of their ids.
// The arrays grow as nodes come, never from DIMENSION, so that a file that
// names more nodes than it holds costs what it holds. Ids out of order are
// put in place at the end.
void ReadNodes(LineCursor& cursor, int64_t dimension, std::vector<TNode>& nodes) {
  std::string line;
  std::vector<bool> seen;
  std::vector<int32_t> ids;  // every node's id, once one came out of order
  int64_t read = 0;
  while (read < dimension && NextLine(cursor, line)) {
    const std::size_t number = cursor.Number;
    if (line.empty()) continue;
    if (Upper(line) == "EOF") break;
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() != 3) Refuse(number, QuotedField(line, true) + " is not a node line \"id x y\"");
    const int64_t id = PositiveCount(fields[0], dimension);
    if (id == 0)
      Refuse(number,
             "node id " + QuotedField(fields[0], true) + " is not from 1 to " + std::to_string(dimension));
    if (static_cast<std::size_t>(id) > seen.size()) seen.resize(static_cast<std::size_t>(id), false);
    if (seen[id - 1]) Refuse(number, "node id " + fields[0] + " comes twice");
    seen[id - 1] = true;
    TNode node{};
    node.X = Coordinate(fields[1], number, "x");
    node.Y = Coordinate(fields[2], number, "y");
    if (ids.empty() && id != read + 1)
      for (int32_t i = 1; i <= read; ++i) ids.push_back(i);
    if (!ids.empty() || id != read + 1) ids.push_back(static_cast<int32_t>(id));
    nodes.push_back(node);
    ++read;
  }
  if (read < dimension)
    Refuse(0, "the file ends after " + std::to_string(read) + " of " + std::to_string(dimension) +
                  " nodes (DIMENSION)");
  if (!ids.empty()) {
    // DIMENSION distinct ids from 1 to DIMENSION: each node has its place.
    std::vector<TNode> placed(nodes.size());
    for (std::size_t i = 0; i < ids.size(); ++i) placed[static_cast<std::size_t>(ids[i] - 1)] = nodes[i];
    nodes.swap(placed);
  }
}

}  // namespace

TspFile ParseTspText(const std::string& bytes) {
  LineCursor cursor = StartLines(bytes);
  TspFile file;
  const int64_t dimension = ReadHeader(cursor, file);
  // Every node line takes at least "1 0 0" and a line end: a huge DIMENSION
  // in a small file must not reserve memory for nodes that cannot be there.
  if (static_cast<uint64_t>(dimension) * 6 > bytes.size() + 1)
    Refuse(0, "DIMENSION " + std::to_string(dimension) + " is more nodes than the file holds");
  ReadNodes(cursor, dimension, file.Nodes);
  // After the nodes only blank lines and EOF.
  for (std::string line; NextLine(cursor, line);) {
    if (line.empty()) continue;
    if (Upper(line) == "EOF") break;
    Refuse(cursor.Number, QuotedField(line, true) + " after the last of " + std::to_string(dimension) +
                              " nodes (DIMENSION)");
  }
  return file;
}
