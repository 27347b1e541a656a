// The improver ends on every input the readers accept: integer metrics on
// coordinates so large that their lengths are rounded doubles once hung it,
// the search trading a move and its reverse for rounding noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "improve/Improve.h"
#include "improve/Metric.h"
#include "solver/Unit1.h"

namespace {

// Runs the improver on a thread of its own; a run still going after
// 20 s is stopped through the stop flag and reported.
bool EndsByItself(std::vector<int32_t>& route, ImproveOptions options) {
  std::atomic<bool> stop{false};
  options.Stop = &stop;
  std::packaged_task<void()> task([&route, &options] { ImproveRoute(route, options); });
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool ended = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!ended) stop = true;
  runner.join();
  return ended;
}

TEST(ImproveBoundsTest, HugeIntegerMetricCoordinatesEnd) {
  // Three equal points and two far ones: every move's sum is a few rounded
  // lengths of 1e20, and any rounding once counted as a gain.
  struct Case {
    double Scale;  // of the five points' coordinates
  };
  const Case cases[] = {{1}, {1e-3}, {1e-6}, {1e33}, {1e133}};
  const double pts[5][2] = {{0, 0}, {0, 0}, {0, -1.0981e20}, {4.1275e20, 0}, {0, 0}};
  for (const Case& c : cases) {
    Nodes.assign(5, TNode{});
    for (int32_t i = 0; i < 5; ++i) {
      Nodes[i].X = pts[i][0] * c.Scale;
      Nodes[i].Y = pts[i][1] * c.Scale;
    }
    NodeCount = 5;
    for (const EdgeMetric metric :
         {EdgeMetric::Euclidean, EdgeMetric::Euc2D, EdgeMetric::Ceil2D, EdgeMetric::Att, EdgeMetric::Geo}) {
      for (const bool closed : {false, true}) {
        for (const int64_t kicks : {int64_t{-1}, int64_t{50}}) {
          SCOPED_TRACE(std::string(MetricName(metric)) + (closed ? " closed" : " open") + " scale " +
                       std::to_string(c.Scale) + (kicks < 0 ? "" : " with kicks"));
          const std::vector<int32_t> input = {0, 1, 2, 3, 4};
          std::vector<int32_t> route = input;
          ImproveOptions options;
          options.Metric = metric;
          options.Closed = closed;
          options.Kicks = kicks;
          options.Threads = 1;
          ASSERT_TRUE(EndsByItself(route, options)) << "the improver did not end within 20 s";
          std::vector<int32_t> sorted = route;
          std::sort(sorted.begin(), sorted.end());
          EXPECT_EQ(sorted, input);
          EXPECT_EQ(route.front(), 0);
          if (!closed) {
            EXPECT_EQ(route.back(), 4);
          }
          EXPECT_LE(RouteLengthIn(metric, route, closed), RouteLengthIn(metric, input, closed));
        }
      }
    }
  }
}

}  // namespace
