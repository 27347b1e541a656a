#pragma once
// Lower and upper bounds for the exact search, in the scaled units of
// SearchScratch. Only pruning depends on them, never a length that is
// recorded, so they may round as long as they stay below the truth by the
// margins worked out in SearchBounds.cpp.
#include <cstddef>
#include <cstdint>

#include "solver/SearchScratch.h"

// Free nodes left from which on an exact table of every subset pays for
// itself; above it, spanning trees.
constexpr int32_t TableLimit = 7;
// Subgradient steps on the whole search's set at most: few on small sets,
// where a search is cheap and there are many of them, and RootStepsPerNode
// a node from LargeSet nodes (free ones and the two ends) on.
constexpr int32_t RootSteps = 8;
constexpr int32_t LargeSet = 24;
constexpr int32_t RootStepsPerNode = 10;
// Subgradient steps per search node at most, and from ManyLeft free nodes
// left on, where one search node roots a large subtree. The penalties a
// node leaves start its children's steps, so the extra steps pay off
// below it: on a board of 1000 holes at K = 40 the solve took 17.5 s with
// 8 steps from 24 free nodes left, 0.5 s with 10 steps from 16 (0.24 s
// with 12, at 5 to 10% more on usa13509 and fnl4461 at K = 60).
constexpr int32_t NodeSteps = 4;
constexpr int32_t ManyLeft = 16;
constexpr int32_t ManyLeftNodeSteps = 10;

// Scales s.D into s.Dd (and s.Df for a float table or s.De for an extended
// one, s.WideTable says which);
// false when bounds cannot be used (an infinite or NaN distance, or every
// distance zero).
bool PrepareScaledDistances(SearchScratch& s, int32_t stride);

// The scaled value of an extended length, rounded to double.
inline double Scaled(const SearchScratch& s, Extended v) { return static_cast<double>(v * s.Up * s.Up2); }

// Penalties that make the tree over all the search's nodes most like a
// path, into row 0 of s.Pi; sizes the tree buffers.
void RootPenalties(SearchScratch& s, int32_t last, int32_t stride, double upper);

// Spanning-tree bounds at a search node whose path ends at u, with the free
// nodes cands[0..count) left: afterwards every path from a candidate c
// through the others to the last node is at least rest[c] long (scaled).
// A few subgradient steps on the penalties pi (indexed by local node,
// updated in place for the node's children to start from) raise the bounds
// towards target, the length that prunes the whole node. Returns how much
// the last tree gave up for rounding.
double NodeBounds(SearchScratch& s, int32_t u, const int32_t* cands, int32_t count, int32_t last,
                  int32_t stride, double* pi, double target, double* rest);

// The tree bound of the same node once more in extended, on s.De with the
// penalties pi as NodeBounds left them (a search whose distances mix
// scales only): rest[c] for every candidate c, within about 2^-60 of the
// tree's value where double gives up 2^-40.
void WideNodeBounds(SearchScratch& s, const int32_t* cands, int32_t count, int32_t last, int32_t stride,
                    const double* pi, Extended* rest);

// Slots of the tables kept in a search (SearchScratch).
constexpr int32_t TableSlots = 256;

// Makes the exact table for the free nodes cands[0..count), count <=
// TableLimit, the active one: a kept one if the search built it before.
void BuildTable(SearchScratch& s, const int32_t* cands, int32_t count, int32_t last, int32_t stride);

// Where the active table's row for the set cands[0..count) starts: entry
// s.TableBit[c] of it is the shortest finish from c through the others to
// the last node.
inline size_t TableRow(const SearchScratch& s, const int32_t* cands, int32_t count) {
  uint32_t mask = 0;
  for (int32_t i = 0; i < count; ++i) mask |= uint32_t{1} << s.TableBit[cands[i]];
  return static_cast<size_t>(mask) * s.TableWidth;
}

// Table entries turned into bounds that are never above the true finish.
double NarrowTableBound(float entry);
Extended WideTableBound(Extended entry);

// The bound the active float table gives for finishing from c, row from
// TableRow (not s.WideTable).
inline double NarrowTableRest(const SearchScratch& s, size_t row, int32_t c) {
  return NarrowTableBound(s.Narrow[s.ActiveSlot].Rows[row + s.TableBit[c]]);
}

// The same from the active extended table (s.WideTable).
inline Extended WideTableRest(const SearchScratch& s, size_t row, int32_t c) {
  return WideTableBound(s.Wide[s.ActiveSlot].Rows[row + s.TableBit[c]]);
}
