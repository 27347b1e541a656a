#pragma once
// The table runner: every run of a case in a fresh process of this same
// program, medians of the runs, one Markdown row a case.
#include <string>
#include <vector>

struct TableOptions {
  int Runs = 3;        // fresh processes per case and thread count
  int Timeout = 900;   // seconds before a run is stopped and reported as such
  bool Plain = true;   // run the plain solver where it finishes
  bool Single = true;  // also time the rows marked for it with one thread
};

// Runs the cases in the order given; false when a route differs from the
// plain one or between runs, or a run failed.
bool RunTable(const std::vector<std::string>& ids, const TableOptions& options);
