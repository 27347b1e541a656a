// norrevik-route FILE K [--threads N] [--picture FILE.bmp]
// Solves a node file from the command line: prints the route length, then
// the route, one node index a line; the solve time goes to stderr.
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Errors.h"
#include "FileIO.h"
#include "NodeFile.h"
#include "Picture.h"
#include "Unit1.h"

namespace {
constexpr const char* Usage = "usage: norrevik-route FILE K [--threads N] [--picture FILE.bmp]";

int Fail(const std::string& message) {
  std::fprintf(stderr, "norrevik-route: %s\n", message.c_str());
  return 2;
}

// A whole decimal number from min to max, nothing else.
bool ParseCount(const char* text, long min, long max, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return end != text && *end == 0 && errno != ERANGE && value >= min && value <= max &&
         text[0] != ' ' && text[0] != '+';
}
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Text mode would turn every "\n" into CR LF; both builds print the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> plain;
  std::string picturePath;
  long threads = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--threads" || arg == "--picture") {
      if (i + 1 >= argc) return Fail(arg + " needs a value\n" + Usage);
      const char* value = argv[++i];
      if (arg == "--picture") {
        picturePath = value;
      } else if (!ParseCount(value, 1, 256, threads)) {
        return Fail(std::string("--threads takes a number from 1 to 256, not '") + value + "'");
      }
    } else {
      plain.push_back(arg);
    }
  }
  if (plain.size() != 2) return Fail(Usage);
  long k = 0;
  if (!ParseCount(plain[1].c_str(), LONG_MIN, LONG_MAX, k)) return Fail("K is not a number: '" + plain[1] + "'");
  if (k < 3) return Fail("K must be at least 3, not " + plain[1]);
  if (k > INT32_MAX) return Fail("K is too large: " + plain[1]);

  try {
    Nodes = ReadNodeFile(plain[0]);
  } catch (const NorrevikError& e) {
    return Fail(plain[0] + ": " + e.what());
  }
  NodeCount = static_cast<int32_t>(Nodes.size());
  if (NodeCount == 0) return Fail(plain[0] + ": the file holds no nodes");

  GroupCount = static_cast<int32_t>(k);
  SolverThreads = static_cast<int32_t>(threads);
  CounterFrequency = 1000000000;  // the portable counter counts nanoseconds
  SolveRoute();

  if (!picturePath.empty()) {
    // The picture as the window shows it after a solve.
    CreatePicture();
    RedrawNodes();
    DrawRoute();
    try {
      const std::vector<uint8_t> bmp = EncodePictureBmp();
      WriteFileAtomically(picturePath, std::string(bmp.begin(), bmp.end()));
    } catch (const NorrevikError& e) {
      return Fail(picturePath + ": " + e.what());
    }
  }

  std::printf("%.21Lg\n", TotalDistance);
  for (int32_t i = 0; i < NodeCount; ++i) std::printf("%d\n", Route[i]);
  std::fprintf(stderr, "solve seconds: %.6f\n",
               static_cast<double>(StopCount - StartCount) / static_cast<double>(CounterFrequency));
  return 0;
}
