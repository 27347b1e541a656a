// norrevik-route FILE K: solves a node file from the command line and prints
// the route length and the route, one node index a line.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "NodeSet.h"
#include "Unit1.h"

namespace {
int Fail(const std::string& message) {
  std::fprintf(stderr, "norrevik-route: %s\n", message.c_str());
  return 2;
}

// Strict reader: X, one blank, Y, with "." as the separator.
bool ReadNodes(const char* path, std::string& error) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    error = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<TNode> nodes;
  char line[512];
  int lineNo = 0;
  while (std::fgets(line, sizeof line, f)) {
    ++lineNo;
    size_t len = std::strlen(line);
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
    if (len == 0) continue;
    char* end = nullptr;
    TNode n{};
    n.X = std::strtold(line, &end);
    if (end == line || *end != ' ') {
      error = "line " + std::to_string(lineNo) + " is not two numbers";
      std::fclose(f);
      return false;
    }
    const char* y = end + 1;
    n.Y = std::strtold(y, &end);
    if (end == y || *end != 0) {
      error = "line " + std::to_string(lineNo) + " is not two numbers";
      std::fclose(f);
      return false;
    }
    nodes.push_back(n);
  }
  std::fclose(f);
  Nodes = nodes;
  NodeCount = static_cast<int32_t>(nodes.size());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Text mode would turn every "\n" into CR LF; both builds print the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc != 3) return Fail("usage: norrevik-route FILE K");
  char* end = nullptr;
  errno = 0;
  const long k = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != 0 || errno == ERANGE) return Fail(std::string("K is not a number: ") + argv[2]);
  if (k < 3 || k > 1000000) return Fail("K must be at least 3");
  std::string error;
  if (!ReadNodes(argv[1], error)) return Fail(error);
  if (NodeCount == 0) return Fail(std::string("no nodes in ") + argv[1]);

  GroupCount = static_cast<int32_t>(k);
  CounterFrequency = 1000000000;
  SolveRoute();

  std::printf("%.21Lg\n", TotalDistance);
  for (int32_t i = 0; i < NodeCount; ++i) std::printf("%d\n", Route[i]);
  std::fprintf(stderr, "solve seconds: %.6f\n",
               static_cast<double>(StopCount - StartCount) / static_cast<double>(CounterFrequency));
  return 0;
}
