#pragma once
// The run's summary for programs (--json): one JSON object.
#include <cstdint>
#include <string>

struct RunSummary {
  std::string File;  // as given on the command line
  std::string Name;  // the TOUR file's NAME
  int32_t Nodes = 0;
  std::string Metric;       // EUC_2D, ..., EXPLICIT; EUCLIDEAN for a node file
  std::string Route;        // "closed tour", "open path" or "open path with free end"
  int64_t From = 0;         // 1-based
  int64_t To = 0;           // 1-based; 0 for a closed tour
  std::string Start;        // how the first route was made: "solver", "initial tour", "greedy"
  int32_t K = 0;            // the solver's groups, when it made the first route
  double StartLength = 0;   // the first route's length in the metric
  double Length = 0;        // the final route's length in the metric
  double ExactLength = -1;  // exact Euclidean; -1: none (EXPLICIT)
  double Optimum = -1;      // --optimum; -1: not given
  uint64_t Seed = 0;
  int64_t Kicks = -1;  // perturbations done; -1: not known (stopped by time or a stop)
  std::string Stop;    // why the improvement stopped
  int32_t Threads = 0;
  double ReadSeconds = 0, StartSeconds = 0, ImproveSeconds = 0, WriteSeconds = 0;
};

// The summary as one JSON object on one line, with a line break after it.
std::string SummaryJson(const RunSummary& summary);
