/*
 * Turns a run's figures into one line of JSON, with keys in the order they are assigned; a
 * sentinel (0 or -1) becomes null, so the set of keys never varies.
 */
#include "app/route/Summary.h"

#include <nlohmann/json.hpp>

std::string SummaryJson(const RunSummary& s) {
  nlohmann::ordered_json j;
  j["file"] = s.File;
  j["name"] = s.Name;
  j["n"] = s.Nodes;
  j["metric"] = s.Metric;
  j["route"] = s.Route;
  j["from"] = s.From;
  // RunTool leaves To at 0 for a free end too, so that also gives null.
  j["to"] = s.To > 0 ? nlohmann::ordered_json(s.To) : nlohmann::ordered_json(nullptr);
  j["start"] = s.Start;
  j["k"] = s.K > 0 ? nlohmann::ordered_json(s.K) : nlohmann::ordered_json(nullptr);
  j["start_length"] = s.StartLength;
  j["length"] = s.Length;
  j["length_exact_euclidean"] = s.ExactLength >= 0 ? nlohmann::ordered_json(s.ExactLength) : nullptr;
  if (s.Optimum >= 0) {
    j["optimum"] = s.Optimum;
    // Length 102 against optimum 100 gives 2; an optimum of 0 would divide by zero.
    j["gap_percent"] = s.Optimum > 0 ? 100.0 * (s.Length - s.Optimum) / s.Optimum : 0.0;
  } else {
    j["optimum"] = nullptr;
    j["gap_percent"] = nullptr;
  }
  j["seed"] = s.Seed;
  // Zero kicks is a real count; only a negative one means unknown.
  j["kicks"] = s.Kicks >= 0 ? nlohmann::ordered_json(s.Kicks) : nullptr;
  j["stop"] = s.Stop;
  j["threads"] = s.Threads;
  // WriteOutputs sets WriteSeconds just before this call, so it leaves out the summary's own
  // writing.
  j["seconds"] = {{"read", s.ReadSeconds},
                  {"start", s.StartSeconds},
                  {"improve", s.ImproveSeconds},
                  {"write", s.WriteSeconds}};
  // Names come from files and command lines: bytes that are not UTF-8 are
  // replaced, not a reason to fail the run.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
