/*
 * Builds point sets from a node count and a seed, each from a fresh NodeRandom, so the order of
 * the draws is part of the result and reordering them changes every set. The clustered set lays
 * down its clusters first and then picks one for most nodes, the board fills block after block
 * until the count is reached, and the mixed set picks from a table. Each node gets its coordinates
 * first and its pixels last. A count of zero or less gives an empty set.
 */
#include "bench/Clustered.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "nodes/Generate.h"
#include "nodes/Pixels.h"

namespace {
struct Cluster {
  double X, Y, Spread, Weight;
};

// A draw in [0, 1) as a double; the coordinate rounding below is the
// generator's own, so the grid and the margins are those of a Generate.
double Uniform(NodeRandom& r) { return static_cast<double>(r.NextBits() >> 11) * 0x1p-53; }

// Box-Muller; one of the pair is enough here.
double Gaussian(NodeRandom& r) {
  const double u = 1.0 - Uniform(r);  // (0, 1]: log stays finite
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * Uniform(r));
}

Extended Coordinate(double v) {
  // Clamped into [0, 1) so that the picture margins hold the clusters' tails.
  const double top = std::nextafter(1.0, 0.0);
  return CoordinateFromDraw(static_cast<Extended>(std::min(std::max(v, 0.0), top)));
}
}  // namespace

std::vector<TNode> GenerateClustered(int32_t n, uint32_t seed) {
  std::vector<TNode> nodes(static_cast<size_t>(std::max(n, 0)));
  UseExtendedPrecision();
  NodeRandom random(seed);
  // About one cluster per thousand nodes; weights over a range of 1 to 55
  // and spreads from 0.002 to 0.03 give small dense towns next to wide ones.
  const int32_t count = std::max(1, n / 1000);
  std::vector<Cluster> clusters(count);
  std::vector<double> cumulative(count);
  double total = 0;
  for (int32_t c = 0; c < count; ++c) {
    Cluster& k = clusters[c];
    k.X = 0.05 + 0.9 * Uniform(random);
    k.Y = 0.05 + 0.9 * Uniform(random);
    k.Spread = 0.002 * std::exp(2.7 * Uniform(random));
    k.Weight = std::exp(4.0 * Uniform(random));
    // Each weight is at least 1, so the running sums rise strictly and can be searched by
    // bisection.
    total += k.Weight;
    cumulative[c] = total;
  }
  for (TNode& node : nodes) {
    const double pick = Uniform(random);
    double x, y;
    if (pick < 0.1) {
      x = Uniform(random);
      y = Uniform(random);
    } else {
      // The one draw serves twice: what lies above 0.1 is stretched back over the whole weight, so
      // a pick of 0.55 lands at half of total.
      const double w = (pick - 0.1) / 0.9 * total;
      // The first sum above w names the cluster: with weights 2 and 3 the sums are 2 and 5, and w
      // = 2 falls to the second. The min below catches a w rounded up to total, where the search
      // returns the end.
      const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), w);
      const Cluster& k = clusters[std::min<size_t>(it - cumulative.begin(), count - 1)];
      x = k.X + k.Spread * Gaussian(random);
      y = k.Y + k.Spread * Gaussian(random);
    }
    node.X = Coordinate(x);
    node.Y = Coordinate(y);
    SetNodePixels(node);
  }
  return nodes;
}

std::vector<TNode> GenerateBoard(int32_t n, uint32_t seed) {
  std::vector<TNode> nodes;
  nodes.reserve(static_cast<size_t>(std::max(n, 0)));
  UseExtendedPrecision();
  NodeRandom random(seed);
  const auto below = [&](uint64_t k) { return static_cast<int32_t>(random.NextBits() % k); };
  while (static_cast<int32_t>(nodes.size()) < n) {
    // Corners run from 0.05 to 0.945. A block of 12 columns spans 11/2000, more than the 1/200
    // raster, so blocks can overlap and put two holes on one spot.
    const Extended x0 = (10 + below(180)) / 200.0L, y0 = (10 + below(180)) / 200.0L;
    const int32_t cols = 1 + below(12), rows = 1 + below(4);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols && static_cast<int32_t>(nodes.size()) < n; ++c) {
        TNode node{};
        node.X = x0 + c / 2000.0L;
        node.Y = y0 + r / 2000.0L;
        SetNodePixels(node);
        nodes.push_back(node);
      }
  }
  return nodes;
}

bool WriteBoardTsp(const std::string& path, int32_t n, uint32_t seed) {
  const std::vector<TNode> nodes = GenerateBoard(n, seed);
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "NAME : board%d-%u\nCOMMENT : norrevik-bench drilling-board stand-in\n", n, seed);
  std::fprintf(f, "TYPE : TSP\nDIMENSION : %d\nEDGE_WEIGHT_TYPE : EUC_2D\nNODE_COORD_SECTION\n", n);
  // Rounding removes the error of the fractions: a corner at 10/200 with c = 3 is 0.0515 and is
  // written as 1030.
  for (size_t i = 0; i < nodes.size(); ++i)
    std::fprintf(f, "%zu %lld %lld\n", i + 1, std::llround(nodes[i].X * 20000.0L),
                 std::llround(nodes[i].Y * 20000.0L));
  std::fprintf(f, "EOF\n");
  const bool written = !std::ferror(f);
  // fclose flushes what is still buffered, so its result counts too; it stands first so that the
  // file is closed even after a failed write.
  return std::fclose(f) == 0 && written;
}

std::vector<TNode> GenerateMixedScale(int32_t n, uint32_t seed) {
  // Values below about 4.9e-324 would become zero or the smallest subnormal as a double, hence the
  // long double literals.
  static const Extended Values[] = {0.0L,    1e-320L, 4.9e-324L, 1e-310L, 2.2250738585072014e-308L,
                                    3e-322L, 1e-325L, 3e-324L,   2e-330L, 1e-400L};
  std::vector<TNode> nodes(static_cast<size_t>(std::max(n, 0)));
  NodeRandom random(seed);
  for (TNode& node : nodes) {
    // Ten values an axis give at most 100 spots, so more than 100 nodes must share some.
    node.X = Values[random.NextBits() % 10];
    node.Y = Values[random.NextBits() % 10];
    SetNodePixels(node);
  }
  return nodes;
}
