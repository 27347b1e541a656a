// norrevik-route FILE K [options]: solves a node file or a .tsp file from the
// command line, optionally improves the route, prints its length and then
// the route, one node index a line; the solve time goes to stderr.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "NorrevikVersion.h"
#include "app/route/Options.h"
#include "app/route/Progress.h"
#include "formats/Formats.h"
#include "formats/Printable.h"
#include "improve/Improve.h"
#include "nodes/Errors.h"
#include "nodes/FileIO.h"
#include "nodes/NodeFile.h"
#include "picture/Picture.h"
#include "solver/Clock.h"
#include "solver/Unit1.h"

namespace {

// Exit codes, as --help lists them.
constexpr int ExitFailed = 1;    // out of memory, or an output not written
constexpr int ExitBadInput = 2;  // bad command line or input file

int Fail(const std::string& message, int code) {
  EndProgress();
  std::fprintf(stderr, "norrevik-route: %s\n", message.c_str());
  return code;
}

std::string ShownPath(const std::string& path) { return PrintableText(path, 300, false); }

bool HasTspExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".tsp";
}

// The first bytes of a file, enough to tell the formats apart; empty when
// it cannot be read (the reader proper then reports why).
std::string FileHead(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string();
  char buffer[4096];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  return std::string(buffer, got);
}

// The file's name without folder and extension: the TOUR file's NAME when
// the input has none of its own.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Reads the input into Nodes; returns whether it was a .tsp file, its name
// and the metric its tours are judged in (Euclidean for a node file).
bool LoadInput(const std::string& path, std::string& name, EdgeMetric& metric) {
  name = BaseName(path);
  metric = EdgeMetric::Euclidean;
  if (HasTspExtension(path) || LooksLikeTsp(FileHead(path))) {
    TspFile file = ParseTspText(ReadWholeFile(path));
    if (!file.Name.empty()) name = file.Name;
    metric = file.Metric;
    Nodes = std::move(file.Nodes);
    return true;
  }
  Nodes = ReadNodeFile(path);
  return false;
}

// Solves the loaded nodes with K groups; false when the solve ran out of
// memory (SolveError says so).
bool SolveLoaded(const RouteOptions& options, double& solveSeconds) {
  GroupCount = options.K;
  SolverThreads = options.Threads;
  CounterFrequency = 1000000000;  // the portable counter counts nanoseconds
  // Called on this thread between passes, never from the solver's helpers.
  SolverHooks.ReportProgress = ShowSolveProgress;
  SolveThread();
  SolverHooks.ReportProgress = nullptr;
  solveSeconds = static_cast<double>(StopCount - StartCount) / static_cast<double>(CounterFrequency);
  return !SolveError;
}

// Route's kind and lengths: exact as the solve totals it, so that an
// improved and a plain route compare on the same measure, and in the .tsp
// file's metric, which the library's published lengths use.
RouteLengths MeasureRoute(bool closed, EdgeMetric metric) {
  RouteLengths lengths;
  lengths.Closed = closed;
  lengths.Exact = RouteLength(Route);
  if (closed && NodeCount > 1) lengths.Exact += Distance(Route.back(), Route.front());
  if (metric != EdgeMetric::Euclidean) {
    std::vector<double> x(Nodes.size()), y(Nodes.size());
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
      x[i] = static_cast<double>(Nodes[i].X);
      y[i] = static_cast<double>(Nodes[i].Y);
    }
    lengths.MetricName = MetricName(metric);
    lengths.InMetric = MetricRouteLength(metric, x, y, Route, closed);
  }
  return lengths;
}

// Seconds kept back from a time limit for measuring and writing the route:
// a rough bound of what printing it and writing each file asked for takes.
double WritingReserve(const RouteOptions& options) {
  const int outputs = 1 + !options.TourPath.empty() + !options.SvgPath.empty() + !options.PicturePath.empty();
  return 0.05 + 3e-7 * outputs * static_cast<double>(NodeCount);
}

// Improves Route as the options ask, within what the time limit leaves
// after `left` seconds; returns the seconds it took (-1: skipped) and sets
// note to what the limit did, if anything.
double ImproveSolved(const RouteOptions& options, EdgeMetric metric, double left, std::string& note) {
  ImproveOptions improve;
  improve.Seed = options.Seed;
  improve.Metric = metric;
  improve.Closed = options.Closed;
  const bool limited = options.TimeLimit >= 0;
  if (limited && left <= 0) {
    note = "the solve used it up; the route is not improved";
    return -1;
  }
  int64_t count = options.Kicks;
  if (count < 0 && options.ImproveSeconds < 0) {
    // Neither a time nor a count: a count that grows with the route, so
    // that the result does not depend on the machine's speed.
    count = DefaultKicks(NodeCount);
  }
  if (count >= 0) {
    improve.Kicks = count;
    if (limited) improve.Seconds = left;
  } else if (!limited || options.ImproveSeconds < left) {
    improve.Seconds = options.ImproveSeconds;
  } else {
    // Seconds 0 means the local search alone without a clock; a count of no
    // perturbations keeps it that and still lets the clock cut it short.
    if (options.ImproveSeconds == 0) improve.Kicks = 0;
    improve.Seconds = left;
    char text[120];
    std::snprintf(text, sizeof text, "it left the improvement %.3f of its %g s", left,
                  options.ImproveSeconds);
    note = text;
  }
  improve.Progress = ShowImproveProgress;
  const RouteLengths before = MeasureRoute(options.Closed, metric);
  ShowImproveProgress(0, before.MetricName ? before.InMetric : static_cast<double>(before.Exact));
  const SteadyClock::time_point start = SteadyClock::now();
  if (ImproveRoute(Route, improve) == ImproveOutcome::TimeUp)
    note = count > 0 ? "it stopped the improvement before its " + std::to_string(count) +
                           " perturbations; another run may give another route"
                     : "it stopped the improvement's local search";
  return SecondsSince(start);
}

// The picture as the window shows it after a solve, as BMP bytes.
std::string PictureBytes(bool tsp) {
  if (tsp) FitPixelsToPicture(Nodes);
  CreatePicture();
  RedrawNodes();
  DrawRoute();
  const std::vector<uint8_t> bmp = EncodePictureBmp();
  return std::string(bmp.begin(), bmp.end());
}

// Writes the files the options ask for, in order, each whole or not at all;
// false with error set at the first that fails.
bool WriteOutputs(const RouteOptions& options, bool tsp, const std::string& name, const RouteLengths& lengths,
                  std::string& error) {
  const auto write = [&](const std::string& path, const auto& make) -> bool {
    if (path.empty()) return true;
    try {
      WriteFileAtomically(path, make());
      return true;
    } catch (const NorrevikError& e) {
      error = ShownPath(path) + ": " + e.what();
      return false;
    }
  };
  return write(options.PicturePath, [&] { return PictureBytes(tsp); }) &&
         write(options.TourPath, [&] { return TourText(name, Route, lengths); }) &&
         write(options.SvgPath, [&] { return SvgText(Nodes, Route, /*YUp=*/tsp); });
}

// The exact length (a closed tour's with its closing edge), then the route,
// one index a line; false when stdout failed. The first line stays the
// number alone: the kind of route and the metric's length go to stderr.
bool PrintRoute(const RouteLengths& lengths) {
  std::printf("%.21Lg\n", lengths.Exact);
  for (int32_t i = 0; i < NodeCount; ++i) std::printf("%d\n", Route[i]);
  return std::fflush(stdout) == 0;
}

// One run of the tool: read, solve, improve, write, print.
int RunTool(int argc, char** argv) {
  RouteOptions options;
  std::string error;
  switch (ParseOptions(argc, argv, options, error)) {
    case ParseResult::Help: std::fputs(HelpText().c_str(), stdout); return 0;
    case ParseResult::Version: std::printf("norrevik-route %s\n", NORREVIK_VERSION); return 0;
    case ParseResult::Error: return Fail(error, ExitBadInput);
    case ParseResult::Run: break;
  }

  const std::string& input = options.InputPath;
  bool tsp = false;
  std::string name;
  EdgeMetric metric = EdgeMetric::Euclidean;
  try {
    tsp = LoadInput(input, name, metric);
  } catch (const NorrevikError& e) {
    return Fail(ShownPath(input) + ": " + PrintableMessage(e.what()),
                e.Kind == ErrorKind::OutOfMemory ? ExitFailed : ExitBadInput);
  }
  NodeCount = static_cast<int32_t>(Nodes.size());
  if (NodeCount == 0) return Fail(ShownPath(input) + ": the file holds no nodes", ExitBadInput);

  // --time-limit counts from here: the reading is done.
  const SteadyClock::time_point runStart = SteadyClock::now();
  StartProgress(options.Quiet);
  double solveSeconds = 0;
  if (!SolveLoaded(options, solveSeconds)) return Fail(SolveError, ExitFailed);
  std::string limitNote;
  const double left = options.TimeLimit - SecondsSince(runStart) - WritingReserve(options);
  const double improveSeconds = options.Improve ? ImproveSolved(options, metric, left, limitNote) : -1;
  const RouteLengths lengths = MeasureRoute(options.Closed, metric);
  EndProgress();

  if (!WriteOutputs(options, tsp, name, lengths, error)) return Fail(error, ExitFailed);
  if (!PrintRoute(lengths)) return Fail("the route could not be written to the standard output", ExitFailed);
  std::fprintf(stderr, "solve seconds: %.6f\n", solveSeconds);
  if (improveSeconds >= 0) std::fprintf(stderr, "improve seconds: %.6f\n", improveSeconds);
  std::fprintf(stderr, "route: %s, length %s\n", options.Closed ? "closed tour" : "open path with fixed ends",
               RouteLengthsText(lengths).c_str());
  if (options.TimeLimit >= 0) {
    const double total = SecondsSince(runStart);
    if (!limitNote.empty()) std::fprintf(stderr, "time limit: %s\n", limitNote.c_str());
    if (total > options.TimeLimit)
      std::fprintf(stderr, "time limit: the run took %.3f s, past the limit of %g s%s\n", total,
                   options.TimeLimit,
                   solveSeconds > options.TimeLimit ? ": the solve cannot stop part-way" : "");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Text mode would turn every "\n" into CR LF; both builds print the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // The solve reports its own shortage through SolveError; this catches the
  // rest (reading, improving, writing), so that no shortage ends in an abort.
  try {
    return RunTool(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail("Out of memory", ExitFailed);
  }
}
