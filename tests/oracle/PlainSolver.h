#pragma once
// The solver exactly as first transcribed, kept as the oracle that the fast
// solver is compared with. It has its own state and reads the shared Nodes,
// NodeCount and the geometry of the real solver (Distance, AngleAt,
// EdgesCross), which the fast solver uses unchanged.
#include "solver/Unit1.h"

namespace oracle {
extern inar Route, Leaders, LeaderPos, Path;
extern Extended BestLength, TotalDistance;
extern inar* BestOut;
extern int32_t TargetDepth, GroupCount;

void SelectLeaders(int32_t StartPos, int32_t EndPos, int32_t LeaderCount);
void SearchPath(const inar& Candidates, int32_t Depth, Extended LengthSoFar, int32_t LastIndex,
                int32_t Offset);
bool SplitSegment(int32_t StartPos, int32_t EndPos);
void SolveRoute();
}  // namespace oracle
