// The partition crossover. The edges the two tours do not share fall into
// parts (connected pieces of those edges); every edge from a part to the
// rest is shared, so within a part each tour is a set of paths between the
// same end nodes, the part's portals. Taking the other tour's paths in a
// part leaves a single cycle when the portals, joined by the paths of the
// chosen tours and by the shared stretches between parts, still form one
// ring. The merge starts from the shorter tour and takes the other one's
// paths part by part, most gain first, wherever the ring stays whole: a
// check that costs one walk over the portals instead of the whole tour.
#include "improve/Merge.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {
// Portal steps of the ring checks per node (see oneRing): the merges of the
// epochs on usa13509 and fnl4461 (3 s) took at most 6.
constexpr int64_t CheckSteps = 50;

struct TLinks {
  std::vector<int32_t> Next, Prev;
  explicit TLinks(const std::vector<int32_t>& order) : Next(order.size()), Prev(order.size()) {
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
      const int32_t next = order[i + 1 == n ? 0 : i + 1];
      Next[order[i]] = next;
      Prev[next] = order[i];
    }
  }
  bool Has(int32_t v, int32_t w) const { return Next[v] == w || Prev[v] == w; }
};

int32_t Root(std::vector<int32_t>& parent, int32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

// The paths a tour makes inside each part: Mate[p] is the other end of the
// path that ends at portal p. Outer[p] (from the first tour walked) is the
// portal that the shared stretch leaving p leads to. False when a part has
// no portal: then it holds every node.
bool WalkPaths(const std::vector<int32_t>& order, const std::vector<int32_t>& part,
               std::vector<int32_t>& mate, std::vector<int32_t>* outer, std::vector<int32_t>& portals) {
  const int32_t n = static_cast<int32_t>(order.size());
  // Start where a path begins: a node of a part whose predecessor is not
  // of the same part.
  int32_t start = -1;
  for (int32_t i = 0; i < n && start < 0; ++i) {
    const int32_t p = part[order[i]];
    if (p >= 0 && part[order[i == 0 ? n - 1 : i - 1]] != p) start = i;
  }
  if (start < 0) return false;
  int32_t lastEnd = -1, firstBegin = -1;
  for (int32_t k = 0; k < n;) {
    const int32_t i = (start + k) % n;
    const int32_t p = part[order[i]];
    if (p < 0) {
      ++k;
      continue;
    }
    int32_t len = 1;
    while (k + len < n && part[order[(start + k + len) % n]] == p) ++len;
    const int32_t begin = order[i], end = order[(start + k + len - 1) % n];
    mate[begin] = end;
    mate[end] = begin;
    if (outer) {
      if (lastEnd >= 0) {
        (*outer)[lastEnd] = begin;
        (*outer)[begin] = lastEnd;
      } else {
        firstBegin = begin;
      }
      portals.push_back(begin);
      portals.push_back(end);
    }
    lastEnd = end;
    k += len;
  }
  if (outer) {
    (*outer)[lastEnd] = firstBegin;
    (*outer)[firstBegin] = lastEnd;
  }
  return true;
}

}  // namespace

double CycleLength(const TImproveData& data, const std::vector<int32_t>& order) {
  double total = 0;
  for (size_t i = 0; i < order.size(); ++i)
    total += data.Dist(order[i], order[i + 1 == order.size() ? 0 : i + 1]);
  return total;
}

std::vector<int32_t> MergeTours(const TImproveData& data, const std::vector<int32_t>& a,
                                const std::vector<int32_t>& b) {
  const int32_t n = data.N;
  const double lengthA = CycleLength(data, a), lengthB = CycleLength(data, b);
  const std::vector<int32_t>& better = lengthB < lengthA ? b : a;
  const std::vector<int32_t>& other = lengthB < lengthA ? a : b;
  const double bestLength = std::min(lengthA, lengthB);
  if (n < 5) return better;
  const TLinks one(better), two(other);

  // Parts: the nodes joined by edges of one tour only.
  std::vector<int32_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<uint8_t> differs(n, 0);
  bool any = false;
  for (int32_t v = 0; v < n; ++v) {
    for (const TLinks* links : {&one, &two}) {
      const TLinks& mine = *links;
      const TLinks& theirs = links == &one ? two : one;
      const int32_t w = mine.Next[v];
      if (theirs.Has(v, w)) continue;
      differs[v] = differs[w] = 1;
      any = true;
      parent[Root(parent, v)] = Root(parent, w);
    }
  }
  if (!any) return better;
  std::vector<int32_t> part(n, -1), partOfRoot(n, -1);
  int32_t parts = 0;
  for (int32_t v = 0; v < n; ++v)
    if (differs[v]) {
      const int32_t r = Root(parent, v);
      if (partOfRoot[r] < 0) partOfRoot[r] = parts++;
      part[v] = partOfRoot[r];
    }

  std::vector<int32_t> mateOne(n, -1), mateTwo(n, -1), outer(n, -1), portals, unused;
  // One part with every node: the two tours share no shortcut to combine.
  if (!WalkPaths(better, part, mateOne, &outer, portals)) return better;
  WalkPaths(other, part, mateTwo, nullptr, unused);
  for (const int32_t p : portals)
    if (mateTwo[p] < 0) return better;  // cannot be: the portals are the same for both

  // Each part's gain: the first tour's edges inside it less the second's.
  std::vector<double> gain(parts, 0);
  for (int32_t v = 0; v < n; ++v) {
    if (part[v] < 0) continue;
    if (part[one.Next[v]] == part[v]) gain[part[v]] += data.Dist(v, one.Next[v]);
    if (part[two.Next[v]] == part[v]) gain[part[v]] -= data.Dist(v, two.Next[v]);
  }
  std::vector<int32_t> byGain;
  for (int32_t p = 0; p < parts; ++p)
    if (gain[p] > data.MinGain) byGain.push_back(p);
  if (byGain.empty()) return better;
  std::stable_sort(byGain.begin(), byGain.end(), [&gain](int32_t x, int32_t y) { return gain[x] > gain[y]; });

  std::vector<uint8_t> taken(parts, 0);
  // Each check walks the portals; past CheckSteps per node walked in all,
  // no more parts are tried, so that two tours far apart (many parts, many
  // portals) cost no more than a few passes over the nodes.
  int64_t stepsLeft = CheckSteps * static_cast<int64_t>(n);
  const auto oneRing = [&] {
    if (stepsLeft < 0) return false;
    stepsLeft -= static_cast<int64_t>(portals.size());
    const int32_t first = portals.front();
    size_t seen = 0;
    int32_t p = first;
    do {
      p = taken[part[p]] ? mateTwo[p] : mateOne[p];
      p = outer[p];
      seen += 2;
    } while (p != first && seen <= portals.size());
    return seen == portals.size();
  };
  bool took = false;
  for (const int32_t p : byGain) {
    taken[p] = 1;
    if (oneRing())
      took = true;
    else
      taken[p] = 0;
  }
  // A change one search made often falls into several parts that only
  // together leave one ring (the two halves of a double bridge, say),
  // each joined to the next by a shared stretch. So a part that could not
  // go alone goes with its neighbours along such stretches: one of them,
  // else all of them, else those and theirs, when the group gains.
  std::vector<std::vector<int32_t>> portalsOf(parts);
  for (const int32_t p : portals) portalsOf[part[p]].push_back(p);
  std::vector<int32_t> group, mark(parts, -1);
  const auto tryGroup = [&](const std::vector<int32_t>& g) {
    double total = 0;
    for (const int32_t q : g) total += gain[q];
    if (total <= data.MinGain) return false;
    for (const int32_t q : g) taken[q] = 1;
    if (oneRing()) return true;
    for (const int32_t q : g) taken[q] = 0;
    return false;
  };
  const auto neighbours = [&](const std::vector<int32_t>& from, int32_t stamp) {
    std::vector<int32_t> found;
    for (const int32_t q : from) mark[q] = stamp;
    for (const int32_t q : from)
      for (const int32_t p : portalsOf[q]) {
        const int32_t r = part[outer[p]];
        if (taken[r] || mark[r] == stamp) continue;
        mark[r] = stamp;
        found.push_back(r);
      }
    return found;
  };
  int32_t stamp = 0;
  for (const int32_t p : byGain) {
    if (taken[p]) continue;
    const std::vector<int32_t> near = neighbours({p}, stamp++);
    bool done = false;
    for (const int32_t r : near)
      if ((done = tryGroup({p, r}))) break;
    if (done) {
      took = true;
      continue;
    }
    group = near;
    group.push_back(p);
    if (near.size() > 1 && tryGroup(group)) {
      took = true;
      continue;
    }
    const std::vector<int32_t> further = neighbours(group, stamp++);
    if (further.empty()) continue;
    group.insert(group.end(), further.begin(), further.end());
    if (tryGroup(group)) took = true;
  }
  if (!took) return better;

  // The merged cycle, walked from First.
  std::vector<int32_t> merged;
  merged.reserve(n);
  int32_t previous = -1, v = data.First;
  for (int32_t i = 0; i < n; ++i) {
    merged.push_back(v);
    const TLinks& links = part[v] >= 0 && taken[part[v]] ? two : one;
    const int32_t next = links.Next[v] != previous ? links.Next[v] : links.Prev[v];
    previous = v;
    v = next;
  }
  if (v != data.First) return better;  // cannot be: the ring check holds it
  std::vector<uint8_t> seen(n, 0);
  for (const int32_t id : merged) {
    if (seen[id]) return better;
    seen[id] = 1;
  }
  if (data.HasFixedEdge && merged[1] == data.Last) std::reverse(merged.begin() + 1, merged.end());
  return CycleLength(data, merged) < bestLength ? merged : better;
}
