// norrevik-route FILE K [options]: solves a node file or a .tsp file from the
// command line, optionally improves the route, prints its length and then
// the route, one node index a line; the solve time goes to stderr.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "NorrevikVersion.h"
#include "app/route/Ends.h"
#include "app/route/ExitCodes.h"
#include "app/route/Options.h"
#include "app/route/Outputs.h"
#include "app/route/Progress.h"
#include "app/route/Signals.h"
#include "app/route/Summary.h"
#include "app/route/TestPause.h"
#include "formats/Formats.h"
#include "formats/Printable.h"
#include "formats/TourReader.h"
#include "improve/MatrixImprove.h"
#include "improve/MatrixRoute.h"
#include "improve/Improve.h"
#include "improve/Metric.h"
#include "nodes/Errors.h"
#include "nodes/FileIO.h"
#include "nodes/NodeFile.h"
#include "nodes/NodeText.h"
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

bool HasTspExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".tsp";
}

// Reads into buffer until it holds at least want bytes or the file ends: a
// pipe gives what its writer has written so far, maybe a byte at a time.
std::size_t ReadAtLeast(FileReader& file, std::vector<char>& buffer, std::size_t want) {
  std::size_t got = 0;
  while (got < want) {
    const std::size_t more = file.Read(buffer.data() + got, buffer.size() - got);
    if (more == 0) break;
    got += more;
  }
  return got;
}

// What a file error on the input means, in the words of this tool.
std::string InputFileProblem(const std::string& path, const NorrevikError& e) {
  if (path == "-") return std::string("standard input: ") + e.what();
  const PathFacts facts = ExaminePath(path);
  if (facts.Kind == PathKind::Directory) return "is a directory";
  if (facts.Fault != PathFault::None) return FaultText(facts.Fault);
  if (e.Code == FileErrorCode::FileNotFound) return "no such file";
  if (e.Code == FileErrorCode::AccessDenied) return "cannot read: permission denied";
  return e.what();
}

// The file's name without folder and extension: the TOUR file's NAME when
// the input has none of its own.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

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
std::unique_ptr<EdgeMatrix> RouteMatrix;

// Reads the input. It is opened once and read from start to end: the format
// is told from its first bytes, which the reader then goes on from, so that
// a pipe, a FIFO or standard input ("-") reads as a file does. When a node
// file's line is refused, the error is thrown with that line in badLine
// and what is likely wrong with it in badLineProblem.
LoadedInput LoadInput(const std::string& path, uint64_t& badLine, std::string& badLineProblem) {
  LoadedInput input;
  input.Name = path == "-" ? "stdin" : BaseName(path);
  std::unique_ptr<FileReader> file(path == "-" ? new FileReader(FileReader::StandardInput{})
                                               : new FileReader(path));
  input.Identity = file->Identity();
  std::vector<char> chunk(NodeTextReader::ChunkBytes);
  const std::size_t head = ReadAtLeast(*file, chunk, 4096);
  if (HasTspExtension(path) || LooksLikeTsp(std::string(chunk.data(), head))) {
    TspTextReader reader(file->Size());
    reader.Feed(chunk.data(), chunk.data() + head);
    for (std::size_t got; (got = file->Read(chunk.data(), chunk.size())) != 0;)
      reader.Feed(chunk.data(), chunk.data() + got);
    file->Close();
    TspFile tspFile = reader.Finish();
    if (tspFile.Explicit) {
      input.Explicit = true;
      input.Drawable = !tspFile.Picture.empty() || !tspFile.Nodes.empty();
      // The nodes only count the matrix's nodes, and place them when the
      // file gives coordinates.
      if (tspFile.Nodes.empty()) tspFile.Nodes.resize(static_cast<std::size_t>(tspFile.Matrix.Count));
      RouteMatrix.reset(new EdgeMatrix(std::move(tspFile.Matrix)));
    }
    input.Picture = std::move(tspFile.Picture);
    if (!tspFile.Name.empty()) input.Name = tspFile.Name;
    input.Tsp = true;
    input.Metric = tspFile.Metric;
    input.Nodes = std::move(tspFile.Nodes);
    return input;
  }
  // The node file's rules are the window's: the same reader, fed as it arrives.
  NodeTextReader reader(file->Size());
  try {
    bool more = head > 0 && reader.Feed(chunk.data(), chunk.data() + head);
    for (std::size_t got; more && (got = file->Read(chunk.data(), chunk.size())) != 0;)
      more = reader.Feed(chunk.data(), chunk.data() + got);
    input.Nodes = reader.Finish();
  } catch (const NorrevikError& e) {
    if (e.Kind != ErrorKind::File) {
      badLine = reader.LineNumber();
      badLineProblem = reader.RefusedLineProblem();
    }
    throw;
  }
  file->Close();
  return input;
}

// The node a closed tour's path should end at: the start's nearest (the
// lowest index of equals). The solve keeps the file's first and last
// nodes as the path's ends; closed across the map, such a path keeps a long
// edge that no local move takes out (on usa13509 the last point lies 2.4% of
// the best tour's length from the first).
int32_t ClosingPartner(int32_t start) {
  int32_t best = start == NodeCount - 1 ? 0 : NodeCount - 1;
  Extended least = ExtInfinity;
  for (int32_t j = 0; j < NodeCount; ++j) {
    if (j == start) continue;
    const Extended d = Distance(start, j);
    if (d < least) {
      least = d;
      best = j;
    }
  }
  return best;
}

// Solves the loaded nodes with K groups; false when the solve ran out of
// memory (SolveError says so). The solver's path runs from the first node
// to the last, so the nodes are put in the order that makes the chosen
// ends first and last (a closed tour's: the start and its nearest), and
// Route is given back in the file's numbers.
bool SolveLoaded(const RouteOptions& options, const RouteEnds& ends, double& solveSeconds) {
  SolverSettings settings = CurrentSolverSettings();
  settings.Groups = options.K;
  settings.Threads = options.Threads;
  settings.CounterFrequency = SteadyCounterFrequency;  // the tool keeps the portable counter
  const int32_t last = NodeCount - 1;
  std::vector<int32_t> order(static_cast<std::size_t>(NodeCount));
  for (int32_t i = 0; i < NodeCount; ++i) order[i] = i;
  const auto placeAt = [&order](int32_t node, int32_t place) {
    std::swap(*std::find(order.begin(), order.end(), node), order[place]);
  };
  if (NodeCount > 1) {
    const bool tour = ends.Closed || ends.FreeEnd;
    const int32_t end = tour ? (NodeCount > 2       ? ClosingPartner(ends.From)
                                : ends.From == last ? 0
                                                    : last)
                             : ends.To;
    placeAt(ends.From, 0);
    placeAt(end, last);
  }
  bool moved = false;
  for (int32_t i = 0; i < NodeCount && !moved; ++i) moved = order[i] != i;
  std::vector<TNode> original;
  if (moved) {
    original = Nodes;
    for (int32_t i = 0; i < NodeCount; ++i) Nodes[i] = original[order[i]];
  }
  // Called on this thread between passes, never from the solver's helpers.
  settings.Hooks.ReportProgress = [](int32_t pass, int64_t settled, int64_t total) {
    TestPause("solve", "between two passes of the solve");
    ShowSolveProgress(pass, settled, total);
  };
  ApplySolverSettings(settings);
  SolveThread();
  settings.Hooks.ReportProgress = nullptr;
  ApplySolverSettings(settings);
  if (moved) {
    Nodes = std::move(original);
    for (int32_t& id : Route) id = order[id];
  }
  solveSeconds = static_cast<double>(StopCount - StartCount) / static_cast<double>(CounterFrequency);
  return !SolveError;
}

// Route's kind and lengths: exact as the solve totals it, so that an
// improved and a plain route compare on the same measure, and in the .tsp
// file's metric, which the library's published lengths use.
RouteLengths MeasureRoute(bool closed, EdgeMetric metric) {
  RouteLengths lengths;
  lengths.Closed = closed;
  if (RouteMatrix) {
    lengths.MatrixOnly = true;
    lengths.MetricName = "EXPLICIT";
    lengths.InMetric = static_cast<double>(MatrixRouteLength(*RouteMatrix, Route, closed));
    lengths.Exact = static_cast<Extended>(lengths.InMetric);
    return lengths;
  }
  lengths.Exact = RouteLengthIn(EdgeMetric::Euclidean, Route, closed);
  if (metric != EdgeMetric::Euclidean) {
    lengths.MetricName = MetricName(metric);
    lengths.InMetric = static_cast<double>(RouteLengthIn(metric, Route, closed));
  }
  return lengths;
}

// Seconds kept back from a time limit for measuring and writing the route:
// a rough bound of what printing it and writing each file asked for takes.
double WritingReserve(const RouteOptions& options) {
  const int outputs = 1 + !options.TourPath.empty() + !options.SvgPath.empty() + !options.PicturePath.empty();
  // The improver's own wrap-up (the exact lengths of both routes) counts
  // as one more output.
  return 0.1 + 4e-7 * (outputs + 1) * static_cast<double>(NodeCount);
}

// --optimum: the improver is stopped through its stop flag, set from its
// progress report (at most a tenth of a second late) once the length
// reaches the optimum, or once the first Ctrl+C set the signal's flag.
std::atomic<bool> ImproveStop{false};
std::atomic<bool> OptimumReached{false};
double OptimumTarget = -1;

void ImproveProgress(double elapsed, double length) {
  ShowImproveProgress(elapsed, length);
  if (length <= OptimumTarget) OptimumReached.store(true);
  if (OptimumReached.load() || StopFlag()->load()) ImproveStop.store(true);
}

// What the improvement did, for the summary.
struct ImproveReport {
  double Seconds = -1;               // -1: not improved
  std::string Why = "not improved";  // why it stopped: kicks, time, optimum, interrupted, local optimum
  int64_t Kicks = -1;                // perturbations done, when known (-1: cut short by time or a stop)
  double StartLength = 0;            // in the file's metric
};

// Improves Route as the options ask, within what the time limit leaves
// after `left` seconds, as a closed tour when `closed`; sets note to what
// the limit did, if anything.
ImproveReport ImproveSolved(const RouteOptions& options, bool closed, EdgeMetric metric, double left,
                            std::string& note) {
  ImproveReport report;
  ImproveOptions improve;
  improve.Seed = options.Seed;
  improve.Threads = options.Threads;
  improve.Metric = metric;
  improve.Closed = closed;
  const bool limited = options.TimeLimit >= 0;
  const RouteLengths before = MeasureRoute(closed, metric);
  report.StartLength = before.MetricName ? before.InMetric : static_cast<double>(before.Exact);
  if (limited && left <= 0) {
    note = "the solve used it up; the route is not improved";
    return report;
  }
  if (options.Optimum >= 0 && report.StartLength <= options.Optimum) {
    report.Why = "optimum";
    return report;
  }
  int64_t count = options.Kicks;
  if (count < 0 && options.ImproveSeconds < 0) {
    // Neither a time nor a count: a count that grows with the route, so
    // that the result does not depend on the machine's speed.
    count = RouteMatrix ? MatrixDefaultKicks(NodeCount) : DefaultKicks(NodeCount);
  }
  if (count >= 0) {
    improve.Kicks = count;
    if (limited) improve.Seconds = left;
  } else if (options.ImproveSeconds == 0) {
    // Seconds 0 is the local search alone, without a clock; a count of no
    // perturbations keeps it that and lets the limit cut it short.
    if (limited) {
      count = improve.Kicks = 0;
      improve.Seconds = left;
    }
  } else if (limited && left < options.ImproveSeconds) {
    improve.Seconds = left;
    char text[120];
    std::snprintf(text, sizeof text, "it left the improvement %.3f of its %g s", left,
                  options.ImproveSeconds);
    note = text;
  } else {
    improve.Seconds = options.ImproveSeconds;
  }
  improve.Progress = ShowImproveProgress;
  improve.Stop = StopFlag();
  if (options.Optimum >= 0) {
    OptimumTarget = options.Optimum;
    improve.Progress = ImproveProgress;
    improve.Stop = &ImproveStop;
  }
  ShowImproveProgress(0, report.StartLength);
  TestPause("improve", "before the improvement");
  const SteadyClock::time_point start = SteadyClock::now();
  const ImproveOutcome outcome =
      RouteMatrix ? ImproveMatrixRoute(Route, *RouteMatrix, improve) : ImproveRoute(Route, improve);
  report.Seconds = SecondsSince(start);
  if (outcome == ImproveOutcome::TimeUp)
    note = count > 0 ? "it stopped the improvement before its " + std::to_string(count) +
                           " perturbations; another run may give another route"
                     : "it stopped the improvement's local search";
  if (outcome == ImproveOutcome::Stopped)
    report.Why = OptimumReached.load() ? "optimum" : "interrupted";
  else if (outcome == ImproveOutcome::TimeUp || (count < 0 && options.ImproveSeconds > 0))
    report.Why = "time";
  else if (count > 0)
    report.Why = "kicks";
  else
    report.Why = "local optimum";
  if (report.Why == "kicks" || report.Why == "local optimum") report.Kicks = count < 0 ? 0 : count;
  return report;
}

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

// The route's kind as the summary and stderr name it.
const char* RouteKindText(const RouteEnds& ends) {
  return ends.Closed ? "closed tour" : ends.FreeEnd ? "open path with free end" : "open path with fixed ends";
}

// Reads --initial-tour's file into Route, fitted to the ends; "" or the
// message.
std::string ReadInitialTour(const std::string& path, const RouteEnds& ends) {
  std::string bytes;
  try {
    FileReader file(path);
    std::vector<char> chunk(1 << 16);
    for (std::size_t got; (got = file.Read(chunk.data(), chunk.size())) != 0;)
      bytes.append(chunk.data(), got);
    file.Close();
  } catch (const NorrevikError& e) {
    return e.Kind == ErrorKind::File ? InputFileProblem(path, e) : PrintableMessage(e.what());
  }
  try {
    Route = ParseTourText(bytes, NodeCount);
  } catch (const NorrevikError& e) {
    return PrintableMessage(e.what());
  }
  return FitToEnds(Route, ends);
}

// One edge's length in the metric the route is judged in.
double EdgeIn(EdgeMetric metric, int32_t a, int32_t b) {
  if (RouteMatrix) return RouteMatrix->At(a, b);
  if (metric == EdgeMetric::Euclidean) return static_cast<double>(Distance(a, b));
  return MetricDistance(metric, static_cast<double>(Nodes[a].X), static_cast<double>(Nodes[a].Y),
                        static_cast<double>(Nodes[b].X), static_cast<double>(Nodes[b].Y));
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
  RouteEnds ends;
  ends.From = options.From > 0 ? static_cast<int32_t>(options.From - 1) : 0;
  ends.To = options.To > 0 ? static_cast<int32_t>(options.To - 1) : NodeCount - 1;
  ends.Closed = options.Closed;
  ends.FreeEnd = options.FreeEnd;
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
  if (options.InitialTourPath.empty() && RouteMatrix) {
    const SteadyClock::time_point greedyStart = SteadyClock::now();
    Route = MatrixGreedyRoute(*RouteMatrix, asTour, ends.From, asTour ? ends.From : ends.To);
    summary.Start = "greedy";
    summary.StartSeconds = SecondsSince(greedyStart);
  } else if (options.InitialTourPath.empty()) {
    if (!SolveLoaded(options, ends, solveSeconds)) return Fail(SolveError, ExitFailed);
    summary.Start = "solver";
    summary.K = options.K;
    summary.StartSeconds = solveSeconds;
  } else {
    summary.Start = "initial tour";
  }
  std::string limitNote;
  const double left = options.TimeLimit - SecondsSince(runStart) - WritingReserve(options);
  // The first Ctrl+C during the improvement stops it at its next safe
  // point; the route so far is then written and printed.
  AllowStop(options.Improve);
  ImproveReport improved;
  const RouteLengths first = MeasureRoute(asTour, input.Metric);
  improved.StartLength = first.MetricName ? first.InMetric : static_cast<double>(first.Exact);
  if (options.Improve) improved = ImproveSolved(options, asTour, input.Metric, left, limitNote);
  const bool stopped = StopFlag()->load();
  AllowStop(false);
  if (ends.FreeEnd) {
    const auto edge = [&input](int32_t a, int32_t b) { return EdgeIn(input.Metric, a, b); };
    CutToFreeEnd(Route, edge);
  }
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
