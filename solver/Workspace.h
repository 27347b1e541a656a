#pragma once
// The state one thread of a solve works on. The main workspace is bound to
// the module variables (Leaders, Path, BestLength, ...), which is what the
// workspace-free forms in Unit1.h use; extra threads each own a private
// copy, since the segments of one pass are disjoint and share nothing but
// Route.
#include <memory>
#include <utility>
#include <vector>

#include "solver/SearchScratch.h"
#include "solver/Unit1.h"

// An allocator that leaves new elements uninitialised: every per-position
// buffer below is written before it is read, and zeroing them on the first
// split of a large solve was serial work (and page faults) on one thread;
// left alone, their pages are first touched by the parallel loops that fill
// them. The member names are the standard allocator's, which the naming
// check cannot know.
// NOLINTBEGIN(readability-identifier-naming)
template <typename T>
struct Uninitialised : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Uninitialised<U>;
  };
  Uninitialised() = default;
  template <typename U>
  Uninitialised(const Uninitialised<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
// NOLINTEND(readability-identifier-naming)
template <typename T>
using Buffer = std::vector<T, Uninitialised<T>>;

struct SolverWorkspace {
  SolverWorkspace(inar& leaders, inar& leaderPos, inar& path, Extended& bestLength, inar*& bestOut,
                  int32_t& targetDepth)
      : Leaders(leaders),
        LeaderPos(leaderPos),
        Path(path),
        BestLength(bestLength),
        BestOut(bestOut),
        TargetDepth(targetDepth) {}
  inar& Leaders;
  inar& LeaderPos;
  inar& Path;
  Extended& BestLength;
  inar*& BestOut;
  int32_t& TargetDepth;
  // K: leaders per split and largest segment solved exactly. SolveRoute
  // reads GroupCount once and hands it to every workspace of the solve.
  int32_t K = 0;

  Buffer<double> XY;                // per position of the segment: X and Y in double, in route order
  Buffer<double> Square;            // leader selection: nearest-leader square per position, in double
  Buffer<Extended> MinDist;         // leader selection without the double filter: nearest-leader distance
  Buffer<Extended> MinSquare;       // a square whose sqrt is MinDist, exactly
  Buffer<int32_t> Bucket;           // per inner position of a split: where its node goes, -1 for a leader
  Buffer<int32_t> Order;            // the split segment's inner positions as they are rewritten
  double Slack = 0;                 // bound on |double square - extended square| in the segment
  bool Filtered = false;            // whether XY and Slack hold for the segment being split
  inar Free;                        // candidate list handed to the search
  SearchScratch Search;
  int32_t InnerThreads = 1;  // threads a single long split may use
};

// A workspace with state of its own, for the extra threads of a solve.
struct OwnedWorkspace {
  inar Leaders, LeaderPos, Path;
  Extended BestLength = 0;
  inar* BestOut = nullptr;
  int32_t TargetDepth = 0;
  SolverWorkspace Work{Leaders, LeaderPos, Path, BestLength, BestOut, TargetDepth};
};

// Two extended squares whose double values lie closer than this fraction
// (plus twice the slack) may share a rounded root, so the double filters
// leave such pairs to the extended values.
constexpr double RootTie = 0x1p-50;

// Resizes a solver buffer; the test seam may refuse when it must grow.
template <typename V>
void GrowTo(V& buffer, size_t size) {
  if (size > buffer.capacity() && BeforeBufferGrowth) BeforeBufferGrowth();
  buffer.resize(size);
}

// Frees the per-position buffers, which the first splits size to the
// whole route and later ones need only a fraction of.
void ReleaseBuffers(SolverWorkspace& w);

SolverWorkspace& MainWorkspace();  // the one bound to the module variables

// Fills w.XY, w.Slack and w.Filtered for Route[startPos..endPos].
void StreamSegment(SolverWorkspace& w, int32_t startPos, int32_t endPos);
// The routines of Unit1.h, on the state of workspace w.
void SelectLeaders(SolverWorkspace& w, int32_t startPos, int32_t endPos, int32_t leaderCount);
void SearchPath(SolverWorkspace& w, const int32_t* candidates, int32_t depth, Extended lengthSoFar,
                int32_t lastIndex, int32_t offset);
bool SplitSegment(SolverWorkspace& w, int32_t startPos, int32_t endPos);
