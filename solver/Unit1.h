#pragma once
// The route solver: its state and its routines (the node set is in Core.h).
// The routines talk through these module-level variables and are not
// reentrant; one solve runs at a time.
#include <cstdint>
#include <vector>

#include "solver/Core.h"

extern inar Route;                    // visiting order: Route[p] is the node at route position p
extern inar Leaders;                  // leaders of the segment being split, K entries
extern inar LeaderPos;                // route positions of the leaders after a split
extern inar Path;                     // partial path of the exact search, TargetDepth + 3 entries
extern Extended BestLength;           // length of the best complete path of the current search
extern inar* BestOut;                 // the array (Route or Leaders) that receives the search result
extern int32_t TargetDepth;           // search depth at which one free node remains
extern int32_t GroupCount;            // K for the next solve: read once, at the start of SolveRoute
extern Extended TotalDistance;        // length of the final route
extern int64_t StartCount;            // counter reading when the timed stretch starts
extern int64_t StopCount;             // counter reading when it stops
extern int64_t CounterFrequency;      // counter ticks per second; 0 when there is no counter
extern int32_t SolverThreads;         // threads a solve may use; 0 means one per core
extern const char* SolveError;        // why the last solve failed (its route is then empty), or null
extern void (*BeforeBufferGrowth)();  // test seam, null normally: called before a solver buffer grows, may
                                      // throw std::bad_alloc

// Euclidean distance of nodes a and b.
Extended Distance(int32_t a, int32_t b);
// Angle at V between the directions to A and to B, 0..pi; NaN when undefined.
Extended AngleAt(Extended AX, Extended AY, Extended VX, Extended VY, Extended BX, Extended BY);
// Length of a route, its edges added in order: the measure TotalDistance is.
// Sets the extended precision itself, so every thread totals alike.
Extended RouteLength(const inar& route);
// Whether edge a-b properly crosses edge p-q (node indices).
bool EdgesCross(int32_t a, int32_t b, int32_t p, int32_t q);

// Farthest-point choice of LeaderCount leaders in Route[StartPos..EndPos].
void SelectLeaders(int32_t StartPos, int32_t EndPos, int32_t LeaderCount);
// Exact non-crossing branch and bound, writing its best order through BestOut.
void SearchPath(const inar& Candidates, int32_t Depth, Extended LengthSoFar, int32_t LastIndex,
                int32_t Offset);
// Orders or splits one segment with K = GroupCount; true when it was split
// (LeaderPos then holds the leaders).
bool SplitSegment(int32_t StartPos, int32_t EndPos);

// What a solve needs from the platform: the counter and the completion report.
struct SolverPlatform {
  int64_t (*ReadCounter)();  // QueryPerformanceCounter or an equivalent
  void (*ReportSolved)();    // sends WM_SOLVED; returns once it has been handled
  // Optional, called on the solving thread after each pass: the pass number
  // (1 for the first split) and how many route positions are settled, that
  // is, lie in no segment that a later pass will split.
  void (*ReportProgress)(int32_t pass, int64_t settled, int64_t total);
};
extern SolverPlatform SolverHooks;  // set by the shell before the first solve

// The threads a solve uses: SolverThreads, or the machine's core count.
int32_t SolverThreadCount();

// Steps 1-6 of a solve: route reset, splits and passes, total, timing.
void SolveRoute();
// The worker's body: SolveRoute, then the completion report. A solve that
// runs out of memory reports with SolveError set and an empty Route.
void SolveThread();
// Clears every solver array and number, as at program start.
void ResetSolverState();
