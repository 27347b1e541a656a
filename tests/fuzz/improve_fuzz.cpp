// The improver on small sets: 1 to 24 nodes in every metric, open and
// closed, a start route drawn from the input, 1 to 3 threads, the route
// whole or cut into stretches of a few nodes, local search alone or up to
// 63 perturbations; coordinates from tiny grids up to LargestCoordinate,
// with repeats. The result must be a route through the same nodes with the
// same fixed ends, never longer than the start in the improver's measure,
// and the run must end (scripts/fuzz's timeout catches one that does not).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "improve/Improve.h"
#include "improve/Metric.h"
#include "solver/Unit1.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The largest coordinate drawn, in size: the .tsp reader's bound.
constexpr double LargestCoordinate = 1e153;

constexpr EdgeMetric Metrics[] = {EdgeMetric::Euclidean, EdgeMetric::Euc2D, EdgeMetric::Ceil2D,
                                  EdgeMetric::Att, EdgeMetric::Geo};

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : Data(data), Size(size) {}
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
  uint64_t Wide(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | Next();
    return v;
  }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
};

double NextCoordinate(Bytes& in, std::vector<double>& seen) {
  static const int TopPowerOfTen = static_cast<int>(std::log10(LargestCoordinate));
  static const int TopPowerOfTwo = std::ilogb(LargestCoordinate) + 1;
  const uint8_t kind = in.Next();
  double v = 0;
  switch (kind % 4) {
    case 0:  // a small grid: ties, collinear runs, equal lengths
      v = in.Next() % 16;
      break;
    case 1:  // a fraction of a power of ten up to the largest
      v = static_cast<double>(in.Wide(2)) / 65535.0 * std::pow(10.0, in.Wide(2) % (TopPowerOfTen + 1));
      break;
    case 2:  // 56 bits of the input at a binary scale from 2^-64 up to the largest
      v = std::ldexp(static_cast<double>(in.Wide(7)) * 0x1p-56,
                     static_cast<int>(in.Wide(2) % (TopPowerOfTwo + 65)) - 64);
      break;
    case 3:  // a coordinate seen before
      v = seen.empty() ? 0 : seen[in.Next() % seen.size()];
      break;
  }
  if (!(std::fabs(v) <= LargestCoordinate)) v = LargestCoordinate;
  if (kind & 0x80) v = -v;
  seen.push_back(v);
  return v;
}

std::string Describe(EdgeMetric metric, bool closed, const ImproveOptions& options,
                     const std::vector<int32_t>& start) {
  std::string s = std::string(MetricName(metric)) + (closed ? " closed" : " open") + ", " +
                  std::to_string(options.Threads) + " threads, stretches of " +
                  std::to_string(options.StretchNodes) + ", kicks " + std::to_string(options.Kicks) +
                  ", seed " + std::to_string(options.Seed) + ", start";
  for (const int32_t id : start) s += " " + std::to_string(id);
  char point[80];
  for (int32_t i = 0; i < NodeCount; ++i) {
    std::snprintf(point, sizeof point, " (%.17g, %.17g)", static_cast<double>(Nodes[i].X),
                  static_cast<double>(Nodes[i].Y));
    s += point;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Bytes in(data, size);
  const uint8_t shape = in.Next();
  const EdgeMetric metric = Metrics[shape % 5];
  const bool closed = (shape >> 3) & 1;
  ImproveOptions options;
  options.Metric = metric;
  options.Closed = closed;
  options.Threads = 1 + (shape >> 4) % 3;
  options.StretchNodes = (shape & 0x80) ? 3 + in.Next() % 8 : 0;
  const uint8_t kicks = in.Next();
  options.Kicks = kicks < 64 ? -1 : kicks % 64;
  options.Seed = in.Next();
  const int32_t n = 1 + in.Next() % 24;

  ResetSolverState();
  std::vector<double> seen;
  Nodes.assign(n, TNode{});
  for (TNode& node : Nodes) {
    node.X = NextCoordinate(in, seen);
    node.Y = NextCoordinate(in, seen);
  }
  NodeCount = n;
  std::vector<int32_t> start(n);
  for (int32_t i = 0; i < n; ++i) start[i] = i;
  for (int32_t i = n - 1; i > 0; --i) std::swap(start[i], start[in.Next() % (i + 1)]);

  std::vector<int32_t> route = start;
  const ImproveOutcome outcome = ImproveRoute(route, options);
  FUZZ_CHECK(outcome == ImproveOutcome::Finished,
             "the run did not finish; " + Describe(metric, closed, options, start));
  FUZZ_CHECK(route.size() == start.size() && route.front() == start.front() &&
                 (closed || route.back() == start.back()),
             "route ends wrong; " + Describe(metric, closed, options, start));
  std::vector<bool> visited(n, false);
  for (const int32_t id : route) {
    FUZZ_CHECK(id >= 0 && id < n && !visited[id],
               "route repeats or leaves out a node; " + Describe(metric, closed, options, start));
    visited[id] = true;
  }
  const Extended before = RouteLengthIn(metric, start, closed);
  const Extended after = RouteLengthIn(metric, route, closed);
  FUZZ_CHECK(after <= before, "longer than the start: " + fuzz::Hex(after) + " against " + fuzz::Hex(before) +
                                  "; " + Describe(metric, closed, options, start));
  return 0;
}
