#pragma once
// The state one thread of a solve works on. The single-threaded solver (and
// the plain entry points SelectLeaders, SearchPath, SplitSegment) use the
// module variables themselves; extra threads each own a private copy, since
// the segments of one pass are disjoint and share nothing but Route.
#include <memory>
#include <vector>

#include "Unit1.h"

// Buffers of the exact search, reused from one search to the next.
struct SearchScratch {
  int32_t Free = 0;              // free nodes of the running search
  std::vector<int32_t> Node;     // local index -> node: 0 the start, 1..Free free, Free+1 the last
  std::vector<Extended> D;       // Distance between local indices, exactly as Distance gives it
  std::vector<double> Dd;        // the same in double, for bounds only
  std::vector<float> Rest;       // Held-Karp: shortest finish from a free node through a set, scaled
  std::vector<float> DF;         // free-to-free distances, scaled, Width per row
  std::vector<float> LastF;      // free-to-last distances, scaled
  int32_t Width = 0;             // row length of the float tables, a multiple of 4
  double Scale = 1;              // the largest distance of the search
  std::vector<int32_t> Lists;    // the candidate list of every depth
  std::vector<int32_t> LocalPath;  // local index of Path[Depth0 + k]
  std::vector<int32_t> Tour;     // heuristic path for the first upper bound
  std::vector<double> Pi;        // spanning-tree penalties per local index
  std::vector<double> Dp;        // Dd with the penalties of both ends added
  double PiSlack = 0;            // what the bound gives up for rounding of the penalties
  std::vector<double> Key;       // spanning-tree work arrays
  std::vector<int32_t> Parent;
  std::vector<char> InTree;
  std::vector<int32_t> Spot;     // per free node: the first free node with the same X and Y bits
  bool Repeats = false;          // whether two free nodes share a spot
  int32_t Depth0 = 0;            // Depth of the top-level call
  int32_t BoundKind = 0;         // 0 none, 1 Held-Karp table of every set, 2 ranked table of small sets
  int32_t TableLimit = 0;        // largest set the ranked table holds; spanning trees above
  std::vector<uint32_t> Choose;  // binomial coefficients, 33 x 33
  std::vector<size_t> SizeBase;  // first row of each set size in the ranked table
  bool Recorded = false;         // whether the search wrote a path
};

struct SolverWorkspace {
  SolverWorkspace(inar& leaders, inar& leaderPos, inar& path, Extended& bestLength, inar*& bestOut,
                  int32_t& targetDepth)
      : Leaders(leaders), LeaderPos(leaderPos), Path(path), BestLength(bestLength),
        BestOut(bestOut), TargetDepth(targetDepth) {}
  inar& Leaders;
  inar& LeaderPos;
  inar& Path;
  Extended& BestLength;
  inar*& BestOut;
  int32_t& TargetDepth;

  std::vector<Extended> MinDist;    // leader selection: nearest-leader distance per position
  std::vector<Extended> MinSquare;  // a square whose sqrt is MinDist, exactly
  std::vector<int32_t> NearestOf;  // per inner position of a split: its nearest leader, -1 for a leader
  std::vector<char> Before;       // per inner position: joins the gap before its inner leader
  std::vector<inar> Nearest;      // per inner leader: its inner positions, in route order
  std::vector<inar> Gaps;         // gap lists of a split
  inar Free;                      // candidate list handed to the search
  SearchScratch Search;
  int32_t InnerThreads = 1;       // threads a single long split may use
};

// A workspace with state of its own, for the extra threads of a solve.
struct OwnedWorkspace {
  inar Leaders, LeaderPos, Path;
  Extended BestLength = 0;
  inar* BestOut = nullptr;
  int32_t TargetDepth = 0;
  SolverWorkspace Work{Leaders, LeaderPos, Path, BestLength, BestOut, TargetDepth};
};

SolverWorkspace& MainWorkspace();  // the one bound to the module variables

void SelectLeadersIn(SolverWorkspace& w, int32_t StartPos, int32_t EndPos, int32_t LeaderCount);
void SearchPathIn(SolverWorkspace& w, const int32_t* Candidates, int32_t Depth, Extended LengthSoFar,
                  int32_t LastIndex, int32_t Offset);
bool SplitSegmentIn(SolverWorkspace& w, int32_t StartPos, int32_t EndPos);
