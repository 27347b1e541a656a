#pragma once
// The command line of norrevik-route.
#include <cstdint>
#include <string>

// How parsing ended: a run to do, a text to print, or a usage error.
enum class ParseResult { Run, Help, Version, Error };

// What one run is asked to do.
struct RouteOptions {
  std::string InputPath;
  int32_t K = 0;
  int32_t Threads = 0;                   // 0: one per core
  std::string PicturePath;               // --picture: the window's picture as BMP
  std::string TourPath;                  // --tour
  std::string SvgPath;                   // --svg
  bool Improve = false;                  // --improve, --improve=SECONDS or --kicks
  double ImproveSeconds = -1;            // the SECONDS of --improve=SECONDS; -1 when not given
  uint64_t Seed = 1;                     // --seed
  int64_t Kicks = -1;                    // --kicks; -1: perturb by time
  bool Quiet = false;                    // --quiet: no progress line
  bool Closed = false;                   // --closed: a closed tour instead of the open path
  double TimeLimit = -1;                 // --time-limit: seconds for the run after reading; -1: none
  ParseResult Asked = ParseResult::Run;  // --help or --version, which end parsing at once
};

// Reads argv[1..argc-1]. On Error, error holds the one-line message
// (without the program name).
ParseResult ParseOptions(int argc, char** argv, RouteOptions& options, std::string& error);

// The --help text, made from the same table that parses the options.
std::string HelpText();
