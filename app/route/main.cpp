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

// Reads the input into Nodes; returns whether it was a .tsp file and its name.
bool LoadInput(const std::string& path, std::string& name) {
  name = BaseName(path);
  if (HasTspExtension(path) || LooksLikeTsp(FileHead(path))) {
    TspFile file = ParseTspText(ReadWholeFile(path));
    if (!file.Name.empty()) name = file.Name;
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

// Improves Route as the options ask; returns the seconds it took.
double ImproveSolved(const RouteOptions& options) {
  ImproveOptions improve;
  improve.Seed = options.Seed;
  if (options.Kicks >= 0) {
    improve.Kicks = options.Kicks;
  } else if (options.ImproveSeconds >= 0) {
    improve.Seconds = options.ImproveSeconds;
  } else {
    // Neither a time nor a count: a count that grows with the route, so
    // that the result does not depend on the machine's speed.
    improve.Kicks = DefaultKicks(NodeCount);
  }
  improve.Progress = ShowImproveProgress;
  const SteadyClock::time_point start = SteadyClock::now();
  ImproveRoute(Route, improve);
  // The length exactly as the solve totals it, so that an improved and a
  // plain route compare on the same measure.
  TotalDistance = RouteLength(Route);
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
bool WriteOutputs(const RouteOptions& options, bool tsp, const std::string& name, std::string& error) {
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
         write(options.TourPath, [&] { return TourText(name, Route, TotalDistance); }) &&
         write(options.SvgPath, [&] { return SvgText(Nodes, Route); });
}

// The length, then the route, one index a line; false when stdout failed.
bool PrintRoute() {
  std::printf("%.21Lg\n", TotalDistance);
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
  try {
    tsp = LoadInput(input, name);
  } catch (const NorrevikError& e) {
    return Fail(ShownPath(input) + ": " + PrintableMessage(e.what()),
                e.Kind == ErrorKind::OutOfMemory ? ExitFailed : ExitBadInput);
  }
  NodeCount = static_cast<int32_t>(Nodes.size());
  if (NodeCount == 0) return Fail(ShownPath(input) + ": the file holds no nodes", ExitBadInput);

  StartProgress(options.Quiet);
  double solveSeconds = 0;
  if (!SolveLoaded(options, solveSeconds)) return Fail(SolveError, ExitFailed);
  const double improveSeconds = options.Improve ? ImproveSolved(options) : -1;
  EndProgress();

  if (!WriteOutputs(options, tsp, name, error)) return Fail(error, ExitFailed);
  if (!PrintRoute()) return Fail("the route could not be written to the standard output", ExitFailed);
  std::fprintf(stderr, "solve seconds: %.6f\n", solveSeconds);
  if (improveSeconds >= 0) std::fprintf(stderr, "improve seconds: %.6f\n", improveSeconds);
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
