// The solver module's state and its geometry.
#include <chrono>

#include "solver/Unit1.h"

// Node indices taken by the routines below go into Nodes unchecked, so a caller must pass indices
// that exist.
std::vector<TNode> Nodes;
int32_t NodeCount = 0;

inar Route;
inar Leaders;
inar LeaderPos;
inar Path;
Extended BestLength = 0;
inar* BestOut = nullptr;
int32_t TargetDepth = 0;
int32_t GroupCount = 0;
Extended TotalDistance = 0;
int64_t StartCount = 0;
int64_t StopCount = 0;
int64_t CounterFrequency = 0;
int32_t SolverThreads = 0;
const char* SolveError = nullptr;
void (*BeforeBufferGrowth)() = nullptr;

namespace {
// Portable fallback; the Windows shell replaces it with QueryPerformanceCounter.
int64_t SteadyCounter() {
  // The count is in nanoseconds, so the CounterFrequency that fits it is 1000000000; that variable
  // starts at 0.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SolverPlatform SolverHooks = {SteadyCounter, nullptr, nullptr};

Extended Distance(int32_t a, int32_t b) {
  const Extended dx = Nodes[a].X - Nodes[b].X;
  const Extended dy = Nodes[a].Y - Nodes[b].Y;
  return ExtSqrt(dx * dx + dy * dy);
}

Extended AngleAt(Extended AX, Extended AY, Extended VX, Extended VY, Extended BX, Extended BY) {
  const Extended ux = AX - VX, uy = AY - VY;
  const Extended wx = BX - VX, wy = BY - VY;
  const Extended c = (ux * wx + uy * wy) / ExtSqrt((ux * ux + uy * uy) * (wx * wx + wy * wy));
  // Works as an arccosine of c. Perpendicular legs give c = 0 and atan2(1, 0), which is pi/2; a
  // leg of zero length makes c 0/0, and the NaN carries through.
  return ExtAtan2(ExtSqrt(1 - c * c), c);
}

Extended RouteLength(const inar& route) {
  UseExtendedPrecision();
  Extended total = 0;
  // Node numbers along a route follow no order the hardware can guess, so
  // the nodes a few steps on are fetched early (X and Y may straddle lines).
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    // The last 16 steps look past the end and fetch nothing. A negative entry is skipped before it
    // can index Nodes.
    if (i + 16 < route.size() && route[i + 16] >= 0) {
      const char* const ahead = reinterpret_cast<const char*>(&Nodes[route[i + 16]]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 2 * sizeof(Extended) - 1);
    }
    total += Distance(route[i], route[i + 1]);
  }
  return total;
}

bool EdgesCross(int32_t a, int32_t b, int32_t p, int32_t q) {
  const TNode &na = Nodes[a], &nb = Nodes[b], &np = Nodes[p], &nq = Nodes[q];
  const Extended o1 = (nb.X - na.X) * (np.Y - na.Y) - (nb.Y - na.Y) * (np.X - na.X);
  const Extended o2 = (nb.X - na.X) * (nq.Y - na.Y) - (nb.Y - na.Y) * (nq.X - na.X);
  // The product is negative only when p and q lie strictly on opposite sides of line a-b. With a
  // (0,0), b (2,2), p (0,2), q (2,0), o1 is 4 and o2 is -4. A shared endpoint gives 0, so touching
  // edges do not cross.
  if (!(o1 * o2 < 0)) return false;
  const Extended o3 = (nq.X - np.X) * (na.Y - np.Y) - (nq.Y - np.Y) * (na.X - np.X);
  const Extended o4 = (nq.X - np.X) * (nb.Y - np.Y) - (nq.Y - np.Y) * (nb.X - np.X);
  return o3 * o4 < 0;
}

// Leaves Nodes, NodeCount, CounterFrequency, SolverThreads and the hooks as they are.
void ResetSolverState() {
  Route.clear();
  Leaders.clear();
  LeaderPos.clear();
  Path.clear();
  BestLength = 0;
  BestOut = nullptr;
  TargetDepth = 0;
  GroupCount = 0;
  TotalDistance = 0;
  StartCount = StopCount = 0;
  SolveError = nullptr;
}
