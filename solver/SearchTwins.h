#pragma once
// Free nodes that the exact search may treat as one (twins): exchanging two
// of them in any path leaves every distance it adds and the outcome of
// every crossing test it makes as they were, to the last bit.
#include <cstdint>

#include "solver/SearchScratch.h"
#include "solver/Unit1.h"

// Sorts the free nodes (local 1..s.Free) into classes of mutual twins:
// s.Spot[a] is the first member of a's class, s.Repeats whether any class
// has two members. path[0..depth0] is the fixed partial path before the
// search's first free node (its edges are crossing-tested too).
void FindTwins(SearchScratch& s, const inar& path, int32_t depth0, int32_t stride);

// Dominated partial paths. Two partial paths of the search that place the
// same free nodes and end on the same node have the same completions, each
// adding the same distances in the same order. If the earlier one is no
// longer and fails no crossing test that the later one passes, every
// completion of the later one maps onto one of the earlier one, tried
// before, that is refused for crossing only if the later one is too and
// totals no more (rounding to nearest is monotone). So the later one can
// hold no path strictly shorter than the best length by the time it is
// reached (see SearchPath), and is skipped. Equal lengths count: that is
// the skip that tie-heavy sets need, where no bound can prune.

// The search nodes a search visits before it starts to skip dominated
// partial paths (a fifth of them past 32 nodes); a test seam, so that tests
// can have every search skip from the start, or none.
extern int64_t DominanceAfter;

// Makes ready for a search whose first free node follows path[0..depth0];
// s.Memo says whether it keeps partial paths.
void StartMemo(SearchScratch& s, const inar& path, int32_t depth0, int32_t stride);
// Forgets the stored partial paths (a new run of the same search).
inline void NewMemoRun(SearchScratch& s) { ++s.MemoRun; }
// For the search node at level > 0 whose path ends with the local edge
// prev -> u and is length long: records its crossing mask for its
// children, and, when check is set, returns whether a stored partial path
// dominates it, storing it otherwise. s.LocalPath holds its path.
bool Dominated(SearchScratch& s, int32_t level, int32_t prev, int32_t u, Extended length, int32_t stride,
               bool check);

// Partial paths that a reordering of their own placed nodes beats. If
// another order of the placed nodes with the same end passes every
// crossing test the search makes along it, fails no test of a completion
// that this path passes, and is shorter by more than the rounding of any
// completion can make up, then every completion of this path is strictly
// longer than the same completion of the other order: it holds no
// shortest path, and the node is skipped. Mixed scales need it: there a
// partial path that misorders nodes 1e-320 apart, among distances of
// 1e-308, is 1e-13 of the total too long, far below what a spanning tree
// bound resolves there.
//
// Searches of ExchangeFrom free nodes or more whose distances mix scales
// look for such orders (s.Exchange); a test seam, like DominanceAfter.
extern int32_t ExchangeFrom;

// For the search node at level >= 3 of a search of at most 64 local nodes,
// its path s.LocalPath[0..level] and the lengths along it
// s.PrefixLength[0..level], with best the best length so far (finite):
// whether reversing a stretch that ends just before the node's end, or
// moving one placed node, makes such an order.
bool Exchangeable(SearchScratch& s, int32_t level, Extended best, int32_t stride);
