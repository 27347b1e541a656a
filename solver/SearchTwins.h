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
