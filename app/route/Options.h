#pragma once
// The command line of norrevik-route.
#include <cstdint>
#include <string>

// How parsing ended: a run to do, a text to print, or a usage error.
enum class ParseResult { Run, Help, Version, Error };

// The kind of route asked for; Default is decided by the input (a .tsp
// file: Closed; a node file: Open).
enum class RouteKind { Default, Open, Closed };

// What one run is asked to do.
struct RouteOptions {
  std::string InputPath;
  int32_t K = 13;                        // groups per split; 13 as in the window
  int32_t Threads = 0;                   // 0: one per core
  std::string PicturePath;               // --picture: the window's picture as BMP
  std::string TourPath;                  // --tour
  std::string SvgPath;                   // --svg
  std::string JsonPath;                  // --json: the run's summary
  std::string InitialTourPath;           // --initial-tour: the route to start from
  bool Improve = false;                  // --improve, --improve=SECONDS or --kicks
  bool NoImprove = false;                // --no-improve
  double ImproveSeconds = -1;            // the SECONDS of --improve=SECONDS; -1 when not given
  uint64_t Seed = 1;                     // --seed
  int64_t Kicks = -1;                    // --kicks; -1: perturb by time
  bool Quiet = false;                    // --quiet: no progress line
  RouteKind Kind = RouteKind::Default;   // --open, --closed
  bool Closed = false;                   // the kind decided: a closed tour instead of an open path
  bool PrintRoute = false;               // --print-route: the route's lines on stdout for a .tsp file
  int64_t From = 0;                      // --from: 1-based node number; 0: the file's first node
  int64_t To = 0;                        // --to: 1-based node number; 0: the file's last node
  bool FreeEnd = false;                  // --to free: the improver chooses the end
  double Optimum = -1;                   // --optimum: stop the improvement at this length; -1: none
  double TimeLimit = -1;                 // --time-limit: seconds for the run after reading; -1: none
  ParseResult Asked = ParseResult::Run;  // --help or --version, which end parsing at once
};

// Reads argv[1..argc-1]. On Error, error holds the one-line message
// (without the program name).
ParseResult ParseOptions(int argc, char** argv, RouteOptions& options, std::string& error);

// Settles what depends on the input: the kind of route and whether it is
// improved (a .tsp file: a closed tour, improved; a node file: the open
// path, as asked), and checks --from and --to against its nodeCount nodes.
// Returns "" or the one-line message.
std::string SettleForInput(RouteOptions& options, bool tsp, int32_t nodeCount);

// The --help text, made from the same table that parses the options.
std::string HelpText();
