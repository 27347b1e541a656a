#pragma once
// Searches on several threads at once on one tour that is not cut: each
// thread runs its own perturbations from the same tour for a while, then
// their tours are merged (improve/Merge.h) and the next epoch starts from
// the merged tour. A large tour's first epoch is cut instead: each thread
// searches one run of it, and the runs are joined.
#include <cstdint>
#include <vector>

#include "improve/SearchInternals.h"

// SearchTour on `threads` threads by time (control.Seconds > 0, no kick
// count): the same contract, the same candidates, a tour never longer than
// one thread's alone would be at an epoch's end.
ImproveOutcome SearchSideBySide(const TImproveData& data, const TImproveControl& control, int32_t threads,
                                std::vector<int32_t>& order);
