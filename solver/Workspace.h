#pragma once
// The state one thread of a solve works on. The single-threaded solver (and
// the plain entry points SelectLeaders, SearchPath, SplitSegment) use the
// module variables themselves; extra threads each own a private copy, since
// the segments of one pass are disjoint and share nothing but Route.
#include <memory>
#include <vector>

#include "SearchScratch.h"
#include "Unit1.h"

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
