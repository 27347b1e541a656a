#pragma once
// The .tsp reader: a file of the classic library, read as it arrives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "improve/MatrixMetric.h"
#include "improve/Metric.h"
#include "solver/Core.h"

// A .tsp file's nodes, in the order of their ids (id 1 is node 0), with
// X and Y as written and PX, PY left 0: pixels mean nothing for such files.
struct TspFile {
  std::string Name;  // the NAME entry, or empty
  int32_t Dimension = 0;
  // NODE_COORD_SECTION. A file of EXPLICIT weights need not have one; if it
  // has, the coordinates only place the nodes in pictures.
  std::vector<TNode> Nodes;
  // EDGE_WEIGHT_TYPE: the metric the file's tours are measured in. GEO
  // files hold latitude and longitude (DDD.MM) in X and Y.
  EdgeMetric Metric = EdgeMetric::Euc2D;
  // EDGE_WEIGHT_TYPE EXPLICIT: Matrix holds every length and Metric means
  // nothing.
  bool Explicit = false;
  EdgeMatrix Matrix;
  // Where pictures place the nodes when not at Nodes: DISPLAY_DATA_SECTION's
  // coordinates, or a GEO file's nodes as a map (X longitude, Y latitude,
  // in degrees). Empty: pictures show Nodes (nothing when that is empty).
  // Drawn with Y up, as maps are.
  std::vector<TNode> Picture;
};

// Whether bytes (the start of a file is enough) open like a .tsp file: the
// first non-blank line is a "KEY : VALUE" header line. A node file's first
// line is two numbers and never holds a colon.
bool LooksLikeTsp(const std::string& bytes);

// Reads the header (NAME, TYPE : TSP, COMMENT, DIMENSION, CAPACITY,
// EDGE_WEIGHT_TYPE EUC_2D, CEIL_2D, ATT, GEO or EXPLICIT, EDGE_WEIGHT_FORMAT,
// NODE_COORD_TYPE, DISPLAY_DATA_TYPE), then NODE_COORD_SECTION with DIMENSION
// lines "id x y", or EDGE_WEIGHT_SECTION with a symmetric matrix, an optional
// DISPLAY_DATA_SECTION and an optional EOF. What the solver cannot use
// (other problem types, three dimensions, fixed edges, asymmetric matrices)
// raises a conversion error whose one-line message names the line and what
// is wrong with it.
//
// Memory: the line being read when it is a header line (at most
// TspHeaderLineMost bytes) or the number being read, never the whole text;
// besides that the nodes (grown as they come, never from DIMENSION) or the
// matrix (allocated from DIMENSION, which is refused above MatrixNodesMost
// before anything is allocated).
class TspTextReader {
 public:
  static constexpr std::size_t TspHeaderLineMost = std::size_t(1) << 20;

  // sizeHint: the bytes to come in all, or 0 when unknown; a DIMENSION
  // that cannot fit in that many bytes is refused at once.
  explicit TspTextReader(uint64_t sizeHint = 0);
  ~TspTextReader();
  TspTextReader(const TspTextReader&) = delete;
  TspTextReader& operator=(const TspTextReader&) = delete;

  // The next bytes of the text. Raises the error of the first refused line.
  void Feed(const char* begin, const char* end);
  // The file, when the text has ended.
  TspFile Finish();

 private:
  struct State;
  std::unique_ptr<State> S;
};

// The whole text at once.
TspFile ParseTspText(const std::string& bytes);
