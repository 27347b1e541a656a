#pragma once
// What norrevik-route reads: the input file (a node file, or a .tsp file
// with coordinates or an EXPLICIT matrix) and --initial-tour's route.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/route/Ends.h"
#include "improve/MatrixMetric.h"
#include "improve/Metric.h"
#include "nodes/Errors.h"
#include "solver/Unit1.h"

// What LoadInput read.
struct LoadedInput {
  std::vector<TNode> Nodes;
  bool Tsp = false;  // a .tsp file, else a node file
  std::string Name;  // the TOUR file's NAME: the .tsp file's own, else the file's base name
  EdgeMetric Metric = EdgeMetric::Euclidean;  // the metric its tours are judged in
  std::string Identity;                       // what was read: no output may replace it
  std::vector<TNode> Picture;                 // a .tsp file's Picture: where pictures place the nodes
  bool Explicit = false;                      // EXPLICIT weights: RouteMatrix holds the lengths
  bool Drawable = true;                       // it has places to draw the nodes at
};

// An EXPLICIT file's lengths, for the whole run; null for other inputs.
// The solver needs coordinates, so such a file's first route is a greedy
// one in the matrix, and the matrix improver shortens it.
extern std::unique_ptr<EdgeMatrix> RouteMatrix;

// Reads the input. It is opened once and read from start to end: the format
// is told from its first bytes, which the reader then goes on from, so that
// a pipe, a FIFO or standard input ("-") reads as a file does. When a node
// file's line is refused, the error is thrown with that line in badLine
// and what is likely wrong with it in badLineProblem.
LoadedInput LoadInput(const std::string& path, uint64_t& badLine, std::string& badLineProblem);

// What a file error on the input means, in the words of this tool.
std::string InputFileProblem(const std::string& path, const NorrevikError& e);

// Reads --initial-tour's file into Route, fitted to the ends; "" or the
// message.
std::string ReadInitialTour(const std::string& path, const RouteEnds& ends);
