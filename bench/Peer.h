#pragma once
// The yardstick for the short-route mode: a plain greedy + 2-opt + Or-opt
// program, written the way a careful developer would write one in an
// afternoon. It shares no code with the solver or with the improver.
#include <cstdint>
#include <vector>

// An open route from node 0 to node n - 1 through all points (x[i], y[i]):
// greedy edges over nearest-neighbour candidates with the ends fixed, then
// 2-opt and Or-opt moves (segments of up to three nodes) over the same
// candidate lists with don't-look bits, until no move gains.
std::vector<int32_t> PeerRoute(const std::vector<double>& x, const std::vector<double>& y);
