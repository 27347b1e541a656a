// The main workspace, bound to the module variables, and the
// workspace-free forms of the routines that run on it.
#include "solver/Parallel.h"
#include "solver/Workspace.h"

int32_t ParallelLoopMin = 100000;

SolverWorkspace& MainWorkspace() {
  static SolverWorkspace main(Leaders, LeaderPos, Path, BestLength, BestOut, TargetDepth);
  return main;
}

void ReleaseBuffers(SolverWorkspace& w) {
  Buffer<double>().swap(w.XY);
  Buffer<double>().swap(w.Square);
  Buffer<Extended>().swap(w.MinDist);
  Buffer<Extended>().swap(w.MinSquare);
  Buffer<int32_t>().swap(w.Bucket);
  Buffer<int32_t>().swap(w.Order);
}

// The module-variable forms of the three routines: the single-threaded
// solver's own workspace is bound to the module variables.
void SelectLeaders(int32_t StartPos, int32_t EndPos, int32_t LeaderCount) {
  SelectLeaders(MainWorkspace(), StartPos, EndPos, LeaderCount);
}

void SearchPath(const inar& Candidates, int32_t Depth, Extended LengthSoFar, int32_t LastIndex,
                int32_t Offset) {
  SearchPath(MainWorkspace(), Candidates.data(), Depth, LengthSoFar, LastIndex, Offset);
}

// K is GroupCount here, as in the routine this form stands for: the main
// workspace's own K is only set by SolveRoute, and before any solve it is 0.
bool SplitSegment(int32_t StartPos, int32_t EndPos) {
  SolverWorkspace& w = MainWorkspace();
  w.K = GroupCount;
  return SplitSegment(w, StartPos, EndPos);
}
