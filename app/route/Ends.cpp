#include "app/route/Ends.h"

#include <algorithm>

std::string FitToEnds(std::vector<int32_t>& route, const RouteEnds& ends) {
  if (route.empty()) return "";
  if (ends.Closed || ends.FreeEnd) {
    const auto at = std::find(route.begin(), route.end(), ends.From);
    std::rotate(route.begin(), at, route.end());
    return "";
  }
  if (route.front() == ends.From && route.back() == ends.To) return "";
  if (route.front() == ends.To && route.back() == ends.From) {
    std::reverse(route.begin(), route.end());
    return "";
  }
  return "it runs from node " + std::to_string(route.front() + 1) + " to node " +
         std::to_string(route.back() + 1) + ", but the open route must run from node " +
         std::to_string(ends.From + 1) + " to node " + std::to_string(ends.To + 1) +
         " (--from, --to; --closed takes any tour)";
}

int32_t MoveFreeEnd(std::vector<int32_t>& route, const std::function<double(int32_t, int32_t)>& edge,
                    int32_t rounds) {
  const std::size_t n = route.size();
  int32_t made = 0;
  for (; made < rounds && n > 2; ++made) {
    // Reversing route[i+1 ..] swaps the edge (i, i+1) for (i, end).
    double best = 0;
    std::size_t bestAt = n;
    for (std::size_t i = 0; i + 2 < n; ++i) {
      const double gain = edge(route[i], route[i + 1]) - edge(route[i], route[n - 1]);
      if (gain > best) {
        best = gain;
        bestAt = i;
      }
    }
    // Gains below a hair of the edge are rounding, not a shorter path.
    if (bestAt == n || best <= 1e-12 * edge(route[bestAt], route[bestAt + 1])) break;
    std::reverse(route.begin() + static_cast<std::ptrdiff_t>(bestAt) + 1, route.end());
  }
  return made;
}

void CutToFreeEnd(std::vector<int32_t>& route, const std::function<double(int32_t, int32_t)>& edge) {
  if (route.size() < 3) return;
  // Dropping the edge back to the start keeps the order; dropping the one
  // after the start turns the rest round.
  if (edge(route[0], route[1]) > edge(route.back(), route[0])) std::reverse(route.begin() + 1, route.end());
  MoveFreeEnd(route, edge, 1000);
}
