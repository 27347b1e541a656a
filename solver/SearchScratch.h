#pragma once
// The exact search's own buffers, kept per thread and reused from one
// search to the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/Core.h"

struct ShareSeat;   // SearchShare.cpp
struct SearchPool;  // SearchShare.h

struct SearchScratch {
  int32_t Free = 0;                // free nodes of the running search
  std::vector<int32_t> Node;       // local index -> node: 0 the start, 1..Free free, Free+1 the last
  std::vector<Extended> D;         // Distance between local indices, exactly as Distance gives it
  std::vector<int32_t> Lists;      // the candidate list of every depth
  std::vector<int32_t> LocalPath;  // local index of Path[Depth0 + k]
  std::vector<int32_t> Spot;       // per free node: the first free node with the same X and Y bits
  bool Repeats = false;            // whether two free nodes share a spot
  int32_t Depth0 = 0;              // Depth of the top-level call
  bool Recorded = false;           // whether the search wrote a path
  ShareSeat* Seat = nullptr;       // this thread's seat when the search is shared (SearchShare.h)
  SearchPool* Pool = nullptr;      // the searches of the running pass that idle threads may join

  // Bounds. They work in scaled units: D times Up times Up2 (powers of two,
  // so exact), which puts the largest distance of the search in [0.5, 1)
  // whatever the coordinates, subnormal ones included.
  bool Bounds = false;               // whether bounds may prune this search
  Extended Up = 1, Up2 = 1;          // the two scale factors
  std::vector<double> Dd;            // scaled distances in double
  std::vector<float> Df;             // scaled distances in float, for a float table
  std::vector<Extended> De;          // scaled distances in extended (exact), where they mix scales
  std::vector<int32_t> Tour;         // heuristic path for the first upper bound
  std::vector<int32_t> Trial;        // the same after a kick
  std::vector<double> Pi;            // tree penalties by local node, a row per depth below the top
  std::vector<double> Rest;          // tree bounds by local node, a row per depth
  std::vector<double> Compact;       // distances among a tree's members
  std::vector<double> Key, Penalty;  // tree work arrays, one entry per member
  std::vector<int32_t> Members, Left, Parent, Degree;
  // The same tree in extended, for searches whose distances mix scales.
  std::vector<Extended> CompactWide, KeyWide, PenaltyWide;
  std::vector<Extended> RestWide;  // extended tree bounds by local node, a row per depth

  // Partial paths already searched, by their set of placed nodes and their
  // end (SearchTwins.h): the length and the crossing tests they fail.
  struct Placed {
    uint64_t Set = 0;  // placed free nodes, local indices as bits
    int32_t End = -1;  // local index of the path's end
    uint32_t Run = 0;  // the run of the search that stored it
    Extended Length = 0;
  };
  bool Memo = false;                 // whether this search keeps them
  bool MemoReady = false;            // whether it has started to
  int64_t Visits = 0;                // search nodes visited before it starts
  const inar* FixedPath = nullptr;   // the fixed path before the first free node
  int32_t FixedDepth = 0;            // its last index
  int32_t MaskWords = 0;             // words of a crossing mask: bit x * stride + y is the test x -> y
  uint32_t MemoRun = 0;              // counts the runs of searches
  std::vector<Placed> Memos;         // MemoWays entries a bucket
  std::vector<uint64_t> MemoMasks;   // MaskWords words an entry
  std::vector<uint64_t> CrossRows;   // per local edge p * stride + q: the tests it fails
  std::vector<char> CrossRowReady;   // per local edge: whether its row is made
  std::vector<uint64_t> Blocked;     // per depth: the tests the partial path fails
  std::vector<uint64_t> PlacedSet;   // per depth: the placed free nodes
  std::vector<uint64_t> Relevant;    // MaskWords words: the tests that matter at a node
  uint32_t MemoVictim = 0;
  bool Exchange = false;                  // whether this search skips reordered partial paths
  bool RowsReady = false;                 // whether CrossRows and FixedRow are sized for this search
  std::vector<uint64_t> FixedRow;         // MaskWords words: the tests the fixed path fails
  std::vector<Extended> PrefixLength;     // per depth: the length of the path the search is on
  std::vector<int32_t> Exchanged;         // a reordered partial path (SearchTwins.h)
  std::vector<uint64_t> ExchangeBlocked;  // MaskWords words: the tests the path it reorders fails

  // The exact table of one set of at most TableLimit free nodes, built when
  // the search first reaches a node with that few left and used in the
  // whole subtree below it. It is kept in float unless the search's
  // distances span too many scales for float to tell its paths apart; then
  // in extended, where the search's paths differ by less than double's
  // rounding.
  template <typename T>
  struct SubsetTable {
    std::vector<T> Dist;  // distances between the table's nodes, padded with +inf
    std::vector<T> Last;  // their distances to the last node
    std::vector<T> Rows;  // per subset: shortest finish from each member to the last node
  };
  bool TableActive = false;
  bool WideTable = false;         // whether this search's distances mix scales (extended table)
  bool Clustered = false;         // whether two of its nodes are nearly on one spot (RootPenalties)
  int32_t TableWidth = 0;         // row length, a multiple of 4
  std::vector<int32_t> TableBit;  // per local index: its bit in the active table
  // The tables built in this search, kept by their set of nodes in a few
  // slots: the same set comes back under every order of the nodes placed
  // before it. A slot is valid for its set in the search of its generation.
  std::vector<SubsetTable<float>> Narrow;
  std::vector<SubsetTable<Extended>> Wide;
  std::vector<uint64_t> SlotSet;  // the slot's set, its local indices as bits
  std::vector<uint64_t> SlotGeneration;
  uint64_t Generation = 0;  // counts the searches
  int32_t ActiveSlot = 0;
};
