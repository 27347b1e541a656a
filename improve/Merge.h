#pragma once
// Partition crossover: two tours over the same points merged into one that
// keeps every edge they share and, part by part, the shorter of the two
// where they differ. Two searches from one tour with different seeds each
// improve it in other places; the merge keeps both sets of gains where they
// fit together, so two threads make progress on one tour without cutting it.
#include <cstdint>
#include <vector>

#include "improve/SearchInternals.h"

// a and b list cycles over the ids 0..data.N-1, each starting at data.First
// (an open path: ending at data.Last, closed by the fixed edge). Returns
// such a listing of a tour that is never longer, in data.Dist, than the
// shorter of the two; an open path's listing ends at data.Last again.
std::vector<int32_t> MergeTours(const TImproveData& data, const std::vector<int32_t>& a,
                                const std::vector<int32_t>& b);

// The length of such a listing in data.Dist, the closing edge included.
double CycleLength(const TImproveData& data, const std::vector<int32_t>& order);
