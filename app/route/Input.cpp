/*
 * Turns the input into nodes, or into a matrix for EXPLICIT weights, and reads a given first
 * route. LoadInput picks the format, passes the bytes already read to the chosen reader and then
 * feeds it the rest. Its results come back in a LoadedInput, except the matrix, which goes into
 * the global RouteMatrix. ReadInitialTour checks its file against NodeCount and stores the order
 * in Route, so the nodes must be in use before it runs.
 */
#include "app/route/Input.h"

#include <cstddef>
#include <utility>

#include "app/route/Outputs.h"
#include "formats/Printable.h"
#include "formats/TourReader.h"
#include "formats/TspReader.h"
#include "nodes/FileIO.h"
#include "nodes/NodeFile.h"
#include "nodes/NodeText.h"

std::unique_ptr<EdgeMatrix> RouteMatrix;

namespace {

// Only the last path component counts: in "runs.tsp/points" a separator follows the last dot, so
// there is no extension. ASCII capitals are folded, so ".TSP" matches too.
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
    // One read may bring more than want, up to the whole buffer, so the caller must use the
    // returned count. The buffer needs room for want bytes.
    const std::size_t more = file.Read(buffer.data() + got, buffer.size() - got);
    if (more == 0) break;
    got += more;
  }
  return got;
}

// The file's name without folder and extension: the TOUR file's NAME when
// the input has none of its own.
std::string BaseName(const std::string& path) {
  // Only the last extension goes: "maps/usa.v2.txt" gives "usa.v2", and ".points" stays whole
  // because its dot comes first.
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string InputFileProblem(const std::string& path, const NorrevikError& e) {
  if (path == "-") return std::string("standard input: ") + e.what();
  // What the path is now gives a clearer message than the failed read, so it is asked first and
  // e.what() is the last resort.
  const PathFacts facts = ExaminePath(path);
  if (facts.Kind == PathKind::Directory) return "is a directory";
  if (facts.Fault != PathFault::None) return FaultText(facts.Fault);
  if (e.Code == FileErrorCode::FileNotFound) return "no such file";
  if (e.Code == FileErrorCode::AccessDenied) return "cannot read: permission denied";
  return e.what();
}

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
      // Taken before the resize below, which fills Nodes with placeholders and would make a matrix
      // without places look drawable.
      input.Drawable = !tspFile.Picture.empty() || !tspFile.Nodes.empty();
      // The nodes only count the matrix's nodes, and place them when the
      // file gives coordinates.
      if (tspFile.Nodes.empty()) tspFile.Nodes.resize(static_cast<std::size_t>(tspFile.Matrix.Count));
      // The move comes last because the resize above still needs Matrix.Count.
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
    // A file error concerns the reading, not a line, so badLine then stays as the caller set it.
    if (e.Kind != ErrorKind::File) {
      badLine = reader.LineNumber();
      badLineProblem = reader.RefusedLineProblem();
    }
    throw;
  }
  file->Close();
  return input;
}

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
    // Route changes only when the parse succeeds, but it already holds the file's order if
    // FitToEnds then refuses the ends.
    Route = ParseTourText(bytes, NodeCount);
  } catch (const NorrevikError& e) {
    return PrintableMessage(e.what());
  }
  return FitToEnds(Route, ends);
}
