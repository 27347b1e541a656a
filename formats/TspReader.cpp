// The .tsp reader. The format's files come from many hands: keys in any
// case, blanks or none around the colon, tabs between the numbers, CR LF or
// CR alone, a byte-order mark; all of that is read. What the solver cannot
// use (other distance types, asymmetric matrices, fixed edges, other problem
// types) is refused with the line that says so.
//
// The text comes in chunks and is never held whole: a header or keyword
// line is kept until its end, a data line only as its numbers, cut where a
// chunk ends. A file whose data section is one line of a gigabyte costs
// what its nodes or its matrix cost.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/HeaderText.h"
#include "formats/Printable.h"
#include "formats/TspReader.h"
#include "nodes/Errors.h"
#include "nodes/NumberText.h"

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsKeyChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The section a trimmed line opens ("NODE_COORD_SECTION", with or without
// a colon after it), or empty.
std::string SectionName(const std::string& trimmed) {
  static const char* const Sections[] = {"NODE_COORD_SECTION",  "EDGE_WEIGHT_SECTION", "DISPLAY_DATA_SECTION",
                                         "FIXED_EDGES_SECTION", "EDGE_DATA_SECTION",   "DEPOT_SECTION",
                                         "DEMAND_SECTION",      "TOUR_SECTION"};
  const std::string upper = UpperAscii(trimmed);
  for (const char* section : Sections) {
    const std::string name = section;
    if (upper.compare(0, name.size(), name) != 0) continue;
    const std::string rest = TrimBlanks(upper.substr(name.size()));
    if (rest.empty() || rest == ":") return name;
  }
  return "";
}

// The largest coordinate every length can be measured with: the file's
// metric works in doubles, where two points at most 2e153 apart in X and in
// Y are 8e306 apart squared, still finite (doubles end near 1.8e308), and
// the solver's Extended has room to spare.
constexpr Extended LargestCoordinate = 1e153L;

Extended Coordinate(const std::string& text, uint64_t line, const char* axis) {
  Extended value = 0;
  try {
    if (!FastTextToNumber(text.data(), text.data() + text.size(), value)) value = TextToNumber(text);
  } catch (const NorrevikError&) {
    RefuseLine(line, std::string(axis) + " " + QuotedField(text, true) + " is not a number");
  }
  if (!(value >= -LargestCoordinate && value <= LargestCoordinate))
    RefuseLine(
        line, std::string(axis) + " " + QuotedField(text, true) +
                  " is out of range: coordinates go from -1e153 to 1e153, where every distance stays finite");
  return value;
}

// An edge weight: a whole number from 0 to 2^31 - 1; false for anything else.
bool Weight(const char* b, const char* e, int32_t& weight) {
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  while (e - b > 1 && *b == '0') ++b;
  if (e - b > 10) return false;
  int64_t value = 0;
  for (; b != e; ++b) {
    if (*b < '0' || *b > '9') return false;
    value = value * 10 + (*b - '0');
  }
  if (value > INT32_MAX) return false;
  weight = static_cast<int32_t>(value);
  return true;
}

// EDGE_WEIGHT_FORMAT. The matrix formats are the symmetric ones; a matrix
// is read as one of three walks over (row, column): every cell, the upper
// triangle row by row, or the lower one, each with or without the
// diagonal. The column formats walk the other triangle's pairs in the same
// order, which for a symmetric matrix is the same walk.
enum class Walk { Full, Upper, Lower };
struct MatrixFormat {
  const char* Name;
  bool Matrix;  // false: FUNCTION, lengths from coordinates
  Walk Order;
  bool Diagonal;
};
constexpr MatrixFormat MatrixFormats[] = {
    {"FUNCTION", false, Walk::Full, false},      {"FULL_MATRIX", true, Walk::Full, true},
    {"UPPER_ROW", true, Walk::Upper, false},     {"LOWER_ROW", true, Walk::Lower, false},
    {"UPPER_DIAG_ROW", true, Walk::Upper, true}, {"LOWER_DIAG_ROW", true, Walk::Lower, true},
    {"UPPER_COL", true, Walk::Lower, false},     {"LOWER_COL", true, Walk::Upper, false},
    {"UPPER_DIAG_COL", true, Walk::Lower, true}, {"LOWER_DIAG_COL", true, Walk::Upper, true},
};

// The points of NODE_COORD_SECTION or DISPLAY_DATA_SECTION, in the order of
// their lines; the arrays grow as points come, never from DIMENSION, so that
// a file that names more nodes than it holds costs what it holds. Ids out of
// order are put in place at the end.
struct PointSection {
  bool Started = false;
  std::vector<TNode> Points;
  std::vector<bool> Seen;
  std::vector<int32_t> Ids;  // every point's id, once one came out of order
  int64_t Read = 0;

  void Add(int64_t id, const TNode& point) {
    if (Ids.empty() && id != Read + 1)
      for (int32_t i = 1; i <= Read; ++i) Ids.push_back(i);
    if (!Ids.empty() || id != Read + 1) Ids.push_back(static_cast<int32_t>(id));
    Points.push_back(point);
    ++Read;
  }

  // DIMENSION distinct ids from 1 to DIMENSION: each point has its place,
  // reached by following the cycles of the permutation in place.
  void Place() {
    for (std::size_t i = 0; i < Ids.size(); ++i)
      while (static_cast<std::size_t>(Ids[i] - 1) != i) {
        const std::size_t to = static_cast<std::size_t>(Ids[i] - 1);
        std::swap(Points[i], Points[to]);
        std::swap(Ids[i], Ids[to]);
      }
    std::vector<int32_t>().swap(Ids);
    std::vector<bool>().swap(Seen);
  }
};

enum class Section { Header, NodeCoord, Display, EdgeWeight, Ended };
enum class LineMode { Undecided, Whole, Numbers };

}  // namespace

struct TspTextReader::State {
  uint64_t SizeHint;
  uint64_t Line = 1;  // the line being read
  bool CrPending = false;
  LineMode Mode = LineMode::Undecided;
  std::string Held;    // a whole header or keyword line
  std::string Number;  // a data field cut by the end of a chunk
  // The fields of a node line, for its checks at the line's end; the
  // fourth and later ones only for the message.
  std::vector<std::string> LineFields;
  std::size_t FieldCount = 0;

  Section In = Section::Header;
  TspFile File;
  int64_t Dimension = 0;
  bool HaveType = false;
  std::string TypeName;  // EDGE_WEIGHT_TYPE as written
  bool NoCoords = false;
  const MatrixFormat* Format = nullptr;
  PointSection Nodes;
  PointSection Display;
  bool WeightsStarted = false;
  uint64_t WeightsRead = 0, WeightsWanted = 0;
  int32_t Row = 0, Col = 0;

  explicit State(uint64_t hint) : SizeHint(hint) {}

  void Feed(const char* p, const char* e);
  void EndLine() {
    ++Line;
    Mode = LineMode::Undecided;
    Held.clear();
  }
  void WholeLine();
  void HeaderEntry(const std::string& line);
  void CheckCombination();
  void StartSection(const std::string& name);
  PointSection* PointsIn() {
    return In == Section::NodeCoord ? &Nodes : In == Section::Display ? &Display : nullptr;
  }
  bool SectionComplete() const;
  std::string Shortfall() const;
  void Field(const char* b, const char* e);
  void EndDataLine();
  void PointLine(PointSection& section);
  void AddWeight(const char* b, const char* e);
  TspFile Finish();
};

void TspTextReader::State::Feed(const char* p, const char* e) {
  while (p != e && In != Section::Ended) {
    if (CrPending) {  // CR LF is one line end
      CrPending = false;
      if (*p == '\n') {
        ++p;
        continue;
      }
    }
    const char c = *p;
    if (Mode == LineMode::Undecided) {
      if (IsLineEnd(c)) {
        EndLine();
        CrPending = c == '\r';
        ++p;
        continue;
      }
      if (IsFieldBlank(c)) {
        ++p;
        continue;
      }
      // Data lines start with a digit or a sign; every keyword with a letter.
      Mode = In == Section::Header || IsLetter(c) ? LineMode::Whole : LineMode::Numbers;
    }
    if (Mode == LineMode::Whole) {
      const char* end = p;
      while (end != e && !IsLineEnd(*end)) ++end;
      if (Held.size() + static_cast<std::size_t>(end - p) > TspHeaderLineMost) {
        Held.append(p, std::min<std::size_t>(static_cast<std::size_t>(end - p), 100));
        RefuseLine(Line, "a line of more than " + std::to_string(TspHeaderLineMost) +
                             " bytes: " + QuotedField(Held.substr(0, 100), true) + " is not a header line");
      }
      Held.append(p, end);
      p = end;
      if (p == e) return;
      WholeLine();
      EndLine();
      CrPending = *p == '\r';
      ++p;
      continue;
    }
    // The numbers of a data line.
    if (IsLineEnd(c) || IsFieldBlank(c)) {
      if (!Number.empty()) {
        Field(Number.data(), Number.data() + Number.size());
        Number.clear();
      }
      if (IsLineEnd(c)) {
        EndDataLine();
        EndLine();
        CrPending = c == '\r';
      }
      ++p;
      continue;
    }
    const char* end = p;
    while (end != e && !IsFieldBlank(*end) && !IsLineEnd(*end)) ++end;
    if (end == e || !Number.empty()) {
      if (Number.size() + static_cast<std::size_t>(end - p) > TspHeaderLineMost) {
        Number.append(p, std::min<std::size_t>(static_cast<std::size_t>(end - p), 100));
        RefuseLine(Line, "a field of more than " + std::to_string(TspHeaderLineMost) +
                             " bytes: " + QuotedField(Number.substr(0, 100), true) + " is not a number");
      }
      Number.append(p, end);
    } else {
      Field(p, end);
    }
    p = end;
  }
}

// A header entry, a section's first line, EOF, or in a data section a line
// that starts with a letter (and is refused as data).
void TspTextReader::State::WholeLine() {
  std::string line = TrimBlanks(Held);
  if (Line == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = TrimBlanks(line.substr(3));
  if (line.empty()) return;
  const std::string section = SectionName(line);
  const bool eof = UpperAscii(line) == "EOF";
  std::size_t key = 0;
  while (key < line.size() && IsKeyChar(line[key])) ++key;
  const bool header = key > 0 && TrimBlanks(line.substr(key)).compare(0, 1, ":") == 0;
  if (In != Section::Header) {
    if (section.empty() && !eof && !header) {
      // Not a keyword: the data line it stands in place of is refused.
      for (const std::string& field : SplitFields(line)) Field(field.data(), field.data() + field.size());
      EndDataLine();
      return;
    }
    // EOF before the end of a section is reported where the text ends.
    if (!eof && !SectionComplete()) RefuseLine(Line, QuotedField(line, true) + " " + Shortfall());
  }
  if (eof) {
    In = Section::Ended;
  } else if (!section.empty()) {
    StartSection(section);
  } else if (header) {
    HeaderEntry(line);
  } else {
    RefuseLine(Line, QuotedField(line, true) + " is not a \"KEY : VALUE\" header line");
  }
}

void TspTextReader::State::HeaderEntry(const std::string& line) {
  const std::size_t colon = line.find(':');
  const std::string key = UpperAscii(TrimBlanks(line.substr(0, colon)));
  const std::string value = TrimBlanks(line.substr(colon + 1));
  const std::string upperValue = UpperAscii(value);
  const bool layout = key == "DIMENSION" || key == "EDGE_WEIGHT_TYPE" || key == "EDGE_WEIGHT_FORMAT" ||
                      key == "NODE_COORD_TYPE";
  if (layout && In != Section::Header)
    RefuseLine(Line, key + " after the data: it belongs before the sections");
  if (key == "NAME") {
    File.Name = value;
  } else if (key == "COMMENT" || key == "CAPACITY") {
    // CAPACITY is the vehicles' load in routing files; a tour has no use for it.
  } else if (key == "TYPE") {
    if (upperValue != "TSP") RefuseLine(Line, "TYPE " + QuotedField(value, true) + " is not TSP");
  } else if (key == "DIMENSION") {
    Dimension = PositiveCount(value, INT32_MAX - 1);
    if (Dimension == 0)
      RefuseLine(Line, "DIMENSION " + QuotedField(value, true) + " is not a node count from 1 to 2147483646");
  } else if (key == "EDGE_WEIGHT_TYPE") {
    if (upperValue == "EXPLICIT") {
      File.Explicit = true;
    } else if (!MetricFromName(upperValue, File.Metric)) {
      RefuseLine(Line, "EDGE_WEIGHT_TYPE " + QuotedField(value, true) +
                           " is not supported, only EUC_2D, CEIL_2D, ATT, GEO and EXPLICIT");
    }
    HaveType = true;
    TypeName = upperValue;
  } else if (key == "EDGE_WEIGHT_FORMAT") {
    Format = nullptr;
    for (const MatrixFormat& format : MatrixFormats)
      if (upperValue == format.Name) Format = &format;
    if (Format == nullptr)
      RefuseLine(
          Line,
          "EDGE_WEIGHT_FORMAT " + QuotedField(value, true) +
              " is not supported, only FUNCTION and the symmetric FULL_MATRIX, UPPER_ROW, LOWER_ROW, "
              "UPPER_DIAG_ROW, LOWER_DIAG_ROW, UPPER_COL, LOWER_COL, UPPER_DIAG_COL and LOWER_DIAG_COL");
  } else if (key == "NODE_COORD_TYPE") {
    NoCoords = upperValue == "NO_COORDS";
    if (upperValue == "THREED_COORDS")
      RefuseLine(
          Line,
          "NODE_COORD_TYPE THREED_COORDS is not supported: the nodes must lie in the plane (TWOD_COORDS)");
    if (upperValue != "TWOD_COORDS" && !NoCoords)
      RefuseLine(Line, "NODE_COORD_TYPE " + QuotedField(value, true) + " is not TWOD_COORDS or NO_COORDS");
  } else if (key == "DISPLAY_DATA_TYPE") {
    if (upperValue != "COORD_DISPLAY" && upperValue != "TWOD_DISPLAY" && upperValue != "NO_DISPLAY")
      RefuseLine(Line, "DISPLAY_DATA_TYPE " + QuotedField(value, true) +
                           " is not COORD_DISPLAY, TWOD_DISPLAY or NO_DISPLAY");
  } else if (key == "EDGE_DATA_FORMAT") {
    RefuseLine(Line, "EDGE_DATA_FORMAT is not supported: a route here may take any edge between two nodes");
  } else {
    RefuseLine(Line, "unknown header entry " + QuotedField(key, true));
  }
  CheckCombination();
}

// Entries that contradict each other, refused at the later one's line.
void TspTextReader::State::CheckCombination() {
  if (!HaveType) return;
  if (NoCoords && !File.Explicit)
    RefuseLine(Line, "NODE_COORD_TYPE NO_COORDS with EDGE_WEIGHT_TYPE " + TypeName +
                         ": its lengths are measured between coordinates");
  if (Format != nullptr && Format->Matrix && !File.Explicit)
    RefuseLine(Line, std::string("EDGE_WEIGHT_FORMAT ") + Format->Name + " with EDGE_WEIGHT_TYPE " +
                         TypeName + ": a matrix needs EXPLICIT");
  if (Format != nullptr && !Format->Matrix && File.Explicit)
    RefuseLine(
        Line, "EDGE_WEIGHT_FORMAT FUNCTION with EDGE_WEIGHT_TYPE EXPLICIT: the weights need a matrix format");
}

void TspTextReader::State::StartSection(const std::string& name) {
  if (name == "FIXED_EDGES_SECTION")
    RefuseLine(Line, "FIXED_EDGES_SECTION is not supported: edges that every tour must take are not kept");
  if (name == "EDGE_DATA_SECTION")
    RefuseLine(Line, "EDGE_DATA_SECTION is not supported: a route here may take any edge between two nodes");
  if (name == "DEPOT_SECTION" || name == "DEMAND_SECTION")
    RefuseLine(Line, name + " belongs to vehicle routing files, not to TSP");
  if (name == "TOUR_SECTION") RefuseLine(Line, "TOUR_SECTION: this is a TOUR file, not a TSP file");
  if (Dimension == 0) RefuseLine(Line, name + " before any DIMENSION");
  if (!HaveType) RefuseLine(Line, name + " before any EDGE_WEIGHT_TYPE");
  if (name == "EDGE_WEIGHT_SECTION") {
    if (WeightsStarted) RefuseLine(Line, "EDGE_WEIGHT_SECTION comes twice");
    if (!File.Explicit)
      RefuseLine(Line, "EDGE_WEIGHT_SECTION with EDGE_WEIGHT_TYPE " + TypeName + ", not EXPLICIT");
    if (Format == nullptr) RefuseLine(Line, "EDGE_WEIGHT_SECTION before any EDGE_WEIGHT_FORMAT");
    if (Dimension > MatrixNodesMost)
      RefuseLine(Line,
                 "DIMENSION " + std::to_string(Dimension) + " is too many nodes for a matrix: at most " +
                     std::to_string(MatrixNodesMost) + ", whose lengths take " +
                     std::to_string((MatrixEntries(MatrixNodesMost) * sizeof(int32_t) + 500000) / 1000000) +
                     " MB");
    const uint64_t n = static_cast<uint64_t>(Dimension);
    WeightsWanted = Format->Order == Walk::Full ? n * n
                    : Format->Diagonal          ? n * (n + 1) / 2
                                                : n * (n - 1) / 2;
    // Every weight takes a digit and a blank: a small file that names a
    // large matrix is refused before the matrix is made.
    if (SizeHint > 0 && WeightsWanted * 2 > SizeHint + 1)
      RefuseLine(0, "DIMENSION " + std::to_string(Dimension) + " is more edge weights than the file holds");
    File.Matrix.Count = static_cast<int32_t>(Dimension);
    File.Matrix.Weights.assign(MatrixEntries(n), 0);
    Row = Format->Order == Walk::Lower && !Format->Diagonal ? 1 : 0;
    Col = Format->Order == Walk::Upper && !Format->Diagonal ? 1 : 0;
    WeightsStarted = true;
    In = Section::EdgeWeight;
    return;
  }
  PointSection& section = name == "NODE_COORD_SECTION" ? Nodes : Display;
  if (section.Started) RefuseLine(Line, name + " comes twice");
  if (&section == &Nodes && NoCoords) RefuseLine(Line, "NODE_COORD_SECTION with NODE_COORD_TYPE NO_COORDS");
  // Every node line takes at least "1 0 0" and a line end.
  if (SizeHint > 0 && static_cast<uint64_t>(Dimension) * 6 > SizeHint + 1)
    RefuseLine(0, "DIMENSION " + std::to_string(Dimension) + " is more nodes than the file holds");
  section.Started = true;
  In = &section == &Nodes ? Section::NodeCoord : Section::Display;
}

bool TspTextReader::State::SectionComplete() const {
  switch (In) {
    case Section::NodeCoord: return Nodes.Read == Dimension;
    case Section::Display: return Display.Read == Dimension;
    case Section::EdgeWeight: return WeightsRead == WeightsWanted;
    default: return true;
  }
}

// What an unfinished section lacks, as "after 2 of 3 nodes (DIMENSION)".
std::string TspTextReader::State::Shortfall() const {
  if (In == Section::EdgeWeight)
    return "after " + std::to_string(WeightsRead) + " of " + std::to_string(WeightsWanted) +
           " edge weights (" + Format->Name + ", DIMENSION " + std::to_string(Dimension) + ")";
  const PointSection& section = In == Section::NodeCoord ? Nodes : Display;
  return "after " + std::to_string(section.Read) + " of " + std::to_string(Dimension) + " nodes" +
         (In == Section::Display ? " of DISPLAY_DATA_SECTION" : "") + " (DIMENSION)";
}

void TspTextReader::State::Field(const char* b, const char* e) {
  if (In == Section::EdgeWeight) {
    AddWeight(b, e);
    return;
  }
  if (FieldCount < LineFields.size())
    LineFields[FieldCount].assign(b, e);
  else
    LineFields.emplace_back(b, e);
  ++FieldCount;
}

void TspTextReader::State::EndDataLine() {
  PointSection* section = PointsIn();
  if (section != nullptr && FieldCount > 0) PointLine(*section);
  FieldCount = 0;
}

void TspTextReader::State::PointLine(PointSection& section) {
  const auto text = [&] {
    std::string line;
    for (std::size_t i = 0; i < FieldCount && line.size() < 200; ++i)
      line += (i > 0 ? " " : "") + LineFields[i];
    return line;
  };
  if (section.Read == Dimension)
    RefuseLine(Line, QuotedField(text(), true) + " after the last of " + std::to_string(Dimension) +
                         " nodes (DIMENSION)");
  if (FieldCount != 3) RefuseLine(Line, QuotedField(text(), true) + " is not a node line \"id x y\"");
  const int64_t id = PositiveCount(LineFields[0], Dimension);
  if (id == 0)
    RefuseLine(Line, "node id " + QuotedField(LineFields[0], true) + " is not from 1 to " +
                         std::to_string(Dimension));
  if (static_cast<std::size_t>(id) > section.Seen.size())
    section.Seen.resize(static_cast<std::size_t>(id), false);
  if (section.Seen[id - 1]) RefuseLine(Line, "node id " + LineFields[0] + " comes twice");
  section.Seen[id - 1] = true;
  TNode point{};
  point.X = Coordinate(LineFields[1], Line, "x");
  point.Y = Coordinate(LineFields[2], Line, "y");
  section.Add(id, point);
}

void TspTextReader::State::AddWeight(const char* b, const char* e) {
  const std::string text(b, std::min<std::size_t>(static_cast<std::size_t>(e - b), 100));
  if (WeightsRead == WeightsWanted)
    RefuseLine(Line, QuotedField(text, true) + " after the last of " + std::to_string(WeightsWanted) +
                         " edge weights (" + Format->Name + ", DIMENSION " + std::to_string(Dimension) + ")");
  int32_t weight = 0;
  if (!Weight(b, e, weight))
    RefuseLine(Line,
               "edge weight " + QuotedField(text, true) + " is not a whole number from 0 to 2147483647");
  if (Row != Col) {
    int32_t& slot = File.Matrix.Weights[EdgeMatrix::Slot(Row, Col)];
    // A full matrix gives every pair twice, the upper cell first.
    if (Format->Order == Walk::Full && Row > Col && slot != weight)
      RefuseLine(Line, "the matrix is not symmetric: row " + std::to_string(Row + 1) + ", column " +
                           std::to_string(Col + 1) + " holds " + std::to_string(weight) + " but row " +
                           std::to_string(Col + 1) + ", column " + std::to_string(Row + 1) + " holds " +
                           std::to_string(slot) + "; only symmetric matrices are read");
    slot = weight;
  }
  ++WeightsRead;
  const int32_t n = static_cast<int32_t>(Dimension);
  ++Col;
  switch (Format->Order) {
    case Walk::Full:
      if (Col == n) ++Row, Col = 0;
      break;
    case Walk::Upper:
      if (Col == n) ++Row, Col = Format->Diagonal ? Row : Row + 1;
      break;
    case Walk::Lower:
      if (Col == (Format->Diagonal ? Row + 1 : Row)) ++Row, Col = 0;
      break;
  }
}

TspFile TspTextReader::State::Finish() {
  if (Mode == LineMode::Whole) {
    WholeLine();
  } else if (Mode == LineMode::Numbers) {
    if (!Number.empty()) Field(Number.data(), Number.data() + Number.size());
    EndDataLine();
  }
  const std::string needed = File.Explicit ? "EDGE_WEIGHT_SECTION" : "NODE_COORD_SECTION";
  if (File.Explicit ? !WeightsStarted : !Nodes.Started) RefuseLine(0, "no " + needed + " in the file");
  for (const Section section : {Section::NodeCoord, Section::Display, Section::EdgeWeight}) {
    In = section;
    const bool started = section == Section::NodeCoord ? Nodes.Started
                         : section == Section::Display ? Display.Started
                                                       : WeightsStarted;
    if (started && !SectionComplete()) RefuseLine(0, "the file ends " + Shortfall());
  }
  Nodes.Place();
  Display.Place();
  File.Dimension = static_cast<int32_t>(Dimension);
  File.Nodes = std::move(Nodes.Points);
  if (Display.Started) {
    File.Picture = std::move(Display.Points);
  } else if (!File.Explicit && File.Metric == EdgeMetric::Geo) {
    // A map: east to the right, north up. DDD.MM is degrees and minutes.
    const auto degrees = [](Extended v) { return std::trunc(v) + (v - std::trunc(v)) * 5 / 3; };
    File.Picture.reserve(File.Nodes.size());
    for (const TNode& node : File.Nodes)
      File.Picture.push_back(TNode{degrees(node.Y), degrees(node.X), 0, 0});
  }
  return std::move(File);
}

TspTextReader::TspTextReader(uint64_t sizeHint) : S(new State(sizeHint)) {}
TspTextReader::~TspTextReader() = default;
void TspTextReader::Feed(const char* begin, const char* end) { S->Feed(begin, end); }
TspFile TspTextReader::Finish() { return S->Finish(); }

TspFile ParseTspText(const std::string& bytes) {
  TspTextReader reader(bytes.size());
  reader.Feed(bytes.data(), bytes.data() + bytes.size());
  return reader.Finish();
}

bool LooksLikeTsp(const std::string& bytes) {
  std::size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = TrimBlanks(bytes.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    std::size_t i = 0;
    while (i < line.size() && IsKeyChar(line[i])) ++i;
    if (i == 0) return false;
    while (i < line.size() && IsFieldBlank(line[i])) ++i;
    return i < line.size() && line[i] == ':';
  }
  return false;
}
