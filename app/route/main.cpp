// norrevik-route FILE K [options]: solves a node file or a .tsp file from the
// command line, optionally improves the route, prints its length and then
// the route, one node index a line; the solve time goes to stderr.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "NorrevikVersion.h"
#include "app/route/Ends.h"
#include "app/route/ExitCodes.h"
#include "app/route/Improvement.h"
#include "app/route/Input.h"
#include "app/route/Lengths.h"
#include "app/route/Options.h"
#include "app/route/Outputs.h"
#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "app/route/Start.h"
#include "app/route/Summary.h"
#include "formats/Formats.h"
#include "formats/Printable.h"
#include "improve/Metric.h"
#include "nodes/Errors.h"
#include "picture/Picture.h"
#include "solver/Clock.h"
#include "solver/Settings.h"
#include "solver/Threads.h"
#include "solver/Unit1.h"

namespace {

int Fail(const std::string& message, int code) {
  EndProgress();
  std::fprintf(stderr, "norrevik-route: %s\n", message.c_str());
  return code;
}

std::string ShownPath(const std::string& path) { return PrintablePath(path); }

// The picture as the window shows it after a solve, as BMP bytes.
std::string PictureBytes(bool tsp, const std::vector<TNode>& picture) {
  if (tsp && picture.empty()) FitPixelsToPicture(Nodes);
  if (tsp && !picture.empty()) FitPixelsToPicture(Nodes, picture);
  CreatePicture();
  RedrawNodes();
  DrawRoute();
  const std::vector<uint8_t> bmp = EncodePictureBmp();
  return std::string(bmp.begin(), bmp.end());
}

// The files the options ask for, in the order WriteOutputs makes them: the
// summary last, so that it can give the others' writing time.
std::vector<OutputFile> AskedOutputs(const RouteOptions& options) {
  return {{"--picture", options.PicturePath},
          {"--tour", options.TourPath},
          {"--svg", options.SvgPath},
          {"--json", options.JsonPath}};
}

// Writes the files the options ask for (checked by outputs.Check before the
// solve) into their temporary files, for outputs.Commit; false with error
// set when one fails.
bool WriteOutputs(OutputSet& outputs, const RouteOptions& options, const LoadedInput& input,
                  const RouteLengths& lengths, RunSummary& summary, std::string& error) {
  const bool tsp = input.Tsp;
  std::vector<std::size_t> asked;  // the OutputSet's files are the asked ones that are not empty
  const std::vector<OutputFile> files = AskedOutputs(options);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!files[i].Path.empty()) asked.push_back(i);
  const SteadyClock::time_point start = SteadyClock::now();
  error = outputs.Write([&](std::size_t i) -> std::string {
    switch (asked[i]) {
      case 0: return PictureBytes(tsp, input.Picture);
      case 1: return TourText(input.Name, Route, lengths);
      case 2:
        return SvgText(input.Picture.empty() ? Nodes : input.Picture, Route, /*YUp=*/tsp, options.Closed);
      default: summary.WriteSeconds = SecondsSince(start); return SummaryJson(summary);
    }
  });
  return error.empty();
}

// The exact length (a closed tour's with its closing edge), then, when
// asked, the route, one index a line; false when stdout failed. The first
// line stays the number alone: the kind of route and the metric's length
// go to stderr.
bool PrintRoute(const RouteLengths& lengths, bool withRoute) {
  std::printf("%.21Lg\n", lengths.Exact);
  if (withRoute)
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

  InstallSignalHandlers();
  const std::string& inputPath = options.InputPath;
  LoadedInput input;
  uint64_t badLine = 0;
  std::string badLineProblem;
  const SteadyClock::time_point readStart = SteadyClock::now();
  try {
    input = LoadInput(inputPath, badLine, badLineProblem);
  } catch (const NorrevikError& e) {
    const std::string where = ShownPath(inputPath) + (badLine > 0 ? ":" + std::to_string(badLine) : "");
    std::string what =
        e.Kind == ErrorKind::File ? InputFileProblem(inputPath, e) : PrintableMessage(e.what());
    if (!badLineProblem.empty()) what = badLineProblem + " (" + what + ")";
    return Fail(where + ": " + what, e.Kind == ErrorKind::OutOfMemory ? ExitFailed : ExitBadInput);
  }
  UseSolverNodes(std::move(input.Nodes));
  if (NodeCount == 0) return Fail(ShownPath(inputPath) + ": the file holds no nodes", ExitBadInput);
  error = SettleForInput(options, input.Tsp, NodeCount);
  if (!error.empty()) return Fail(error, ExitBadInput);
  const RouteEnds ends = EndsFromOptions(options);
  // A free end is made from a closed tour from the start, cut at the end.
  const bool asTour = ends.Closed || ends.FreeEnd;
  if (!options.InitialTourPath.empty()) {
    error = ReadInitialTour(options.InitialTourPath, ends);
    if (!error.empty()) return Fail(ShownPath(options.InitialTourPath) + ": " + error, ExitBadInput);
  }

  if (!input.Drawable && (!options.SvgPath.empty() || !options.PicturePath.empty()))
    return Fail(std::string(options.SvgPath.empty() ? "--picture" : "--svg") + ": " + ShownPath(inputPath) +
                    " gives distances only (EXPLICIT, no DISPLAY_DATA_SECTION or coordinates): there is "
                    "nowhere to draw its nodes",
                ExitBadInput);

  // Every output is checked, and the replaced ones' temporary files made,
  // before the work: a run that cannot keep its result does not start.
  OutputSet outputs;
  int outputCode = 0;
  error = outputs.Check(AskedOutputs(options), input.Identity, outputCode);
  if (!error.empty()) return Fail(error, outputCode);

  RunSummary summary;
  summary.File = inputPath;
  summary.Name = input.Name;
  summary.Nodes = NodeCount;
  summary.Metric = input.Explicit ? "EXPLICIT" : input.Tsp ? MetricName(input.Metric) : "EUCLIDEAN";
  summary.Route = RouteKindText(ends);
  summary.From = ends.From + 1;
  summary.To = asTour ? 0 : ends.To + 1;
  summary.Seed = options.Seed;
  summary.Optimum = options.Optimum;
  summary.Threads = ThreadsFor(options.Threads);
  summary.ReadSeconds = SecondsSince(readStart);

  // --time-limit counts from here: the reading is done.
  const SteadyClock::time_point runStart = SteadyClock::now();
  StartProgress(options.Quiet);
  double solveSeconds = -1;
  if (!MakeStartRoute(options, ends, summary, solveSeconds)) return Fail(SolveError, ExitFailed);
  std::string limitNote;
  const double left = options.TimeLimit - SecondsSince(runStart) - WritingReserve(options);
  // The first Ctrl+C during the improvement stops it at its next safe
  // point; the route so far is then written and printed.
  AllowStop(options.Improve);
  ImproveReport improved;
  const RouteLengths first = MeasureRoute(asTour, input.Metric);
  improved.StartLength = first.MetricName ? first.InMetric : static_cast<double>(first.Exact);
  if (options.Improve) improved = ImproveSolved(options, asTour, input.Metric, improved.StartLength, left, limitNote);
  const bool stopped = StopFlag()->load();
  AllowStop(false);
  CutRouteToFreeEnd(ends, input.Metric);
  RouteLengths lengths = MeasureRoute(options.Closed, input.Metric);
  lengths.FreeEnd = ends.FreeEnd;
  EndProgress();
  summary.StartLength = improved.StartLength;
  summary.Length = lengths.MetricName ? lengths.InMetric : static_cast<double>(lengths.Exact);
  summary.ExactLength = lengths.MatrixOnly ? -1 : static_cast<double>(lengths.Exact);
  summary.ImproveSeconds = improved.Seconds < 0 ? 0 : improved.Seconds;
  summary.Kicks = improved.Kicks;
  summary.Stop = stopped && improved.Why != "optimum" ? "interrupted" : improved.Why;

  // The files are replaced only after the route is printed: exit code 1
  // always means that no file was replaced.
  if (!WriteOutputs(outputs, options, input, lengths, summary, error)) return Fail(error, ExitFailed);
  if (!outputs.TakesStandardOutput() && !PrintRoute(lengths, !input.Tsp || options.PrintRoute))
    return Fail("the route could not be written to the standard output", ExitFailed);
  if (!options.Quiet && !stopped) {
    if (solveSeconds >= 0) std::fprintf(stderr, "solve seconds: %.6f\n", solveSeconds);
    if (improved.Seconds >= 0) std::fprintf(stderr, "improve seconds: %.6f\n", improved.Seconds);
    std::fprintf(stderr, "route: %s, length %s\n", RouteKindText(ends), RouteLengthsText(lengths).c_str());
    if (options.Optimum >= 0)
      std::fprintf(stderr, "optimum: %.17g, gap %.4f%%%s\n", options.Optimum,
                   options.Optimum > 0 ? 100.0 * (summary.Length - options.Optimum) / options.Optimum : 0.0,
                   improved.Why == "optimum" ? " (reached: the improvement stopped there)" : "");
  }
  if (options.TimeLimit >= 0 && !stopped) {
    const double total = SecondsSince(runStart);
    if (!limitNote.empty()) std::fprintf(stderr, "time limit: %s\n", limitNote.c_str());
    if (total > options.TimeLimit)
      std::fprintf(stderr, "time limit: the run took %.3f s, past the limit of %g s%s\n", total,
                   options.TimeLimit,
                   solveSeconds > options.TimeLimit ? ": the solve cannot stop part-way" : "");
  }
  error = outputs.Commit();
  if (!error.empty()) return Fail(error, ExitFailed);
  if (stopped) {
    std::fputs(
        "norrevik-route: interrupted: the improvement stopped early; the best route so far is "
        "printed and written\n",
        stderr);
    return ExitInterrupted;
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
// The manifest makes the process's code page UTF-8 (Windows 10 1903 and
// later), so file names reach the messages as UTF-8; a console shows them
// right only in its UTF-8 code page, which is put back at exit, as the
// console is the user's. Older Windows keep the system's code page for
// both, and nothing changes.
namespace {
UINT ConsoleCodePageBefore = 0;

void ShowUtf8OnConsole() {
  ConsoleCodePageBefore = GetConsoleOutputCP();  // 0 without a console
  if (GetACP() != CP_UTF8 || ConsoleCodePageBefore == 0 || ConsoleCodePageBefore == CP_UTF8) return;
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit([] { SetConsoleOutputCP(ConsoleCodePageBefore); });
}
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Text mode would turn every "\n" into CR LF; both builds print the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
  ShowUtf8OnConsole();
#endif
  // The solve reports its own shortage through SolveError; this catches the
  // rest (reading, improving, writing), so that no shortage ends in an abort.
  try {
    return RunTool(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail("Out of memory", ExitFailed);
  }
}