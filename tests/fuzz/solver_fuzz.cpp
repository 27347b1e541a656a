// The solver against the plain solver on small sets: K from 3 to 12, 1 to 4
// threads, 1 to 16 nodes, coordinates of every kind the node file accepts
// (grid values at scales from 1 down to 1e-2475, raw extended values,
// double and extended subnormals, large values, repeats of earlier
// coordinates). The route and the total must be the same to the last bit,
// and the route must visit every node once with the first and the last
// node at their ends.
#include <cmath>
#include <string>
#include <vector>

#include "nodes/Errors.h"
#include "tests/fuzz/FuzzSupport.h"
#include "nodes/Pixels.h"
#include "tests/oracle/PlainSolver.h"
#include "solver/Unit1.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : Data(data), Size(size) {}
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
  void Take(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = Next();
  }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
};

// Whether the node file would accept the value: finite, and its pixel fits.
bool Accepted(Extended v) {
  if (!std::isfinite(v)) return false;
  TNode node{v, v, 0, 0};
  try {
    SetNodePixels(node);
  } catch (const NorrevikError&) {
    return false;
  }
  return true;
}

Extended NextCoordinate(Bytes& in, std::vector<Extended>& seen) {
  const uint8_t kind = in.Next();
  Extended v = 0;
  switch (kind % 8) {
    case 0: {  // a tiny grid at one of four scales; sets that mix them span up to 10^2475
      static const Extended scales[] = {1, 1e-12L, 1e-320L, 1e-2475L};
      v = in.Next() / 8.0L * scales[(kind >> 3) & 3];
      break;
    }
    case 1:  // the six-decimal grid of generated sets
      v = (in.Next() * 256 + in.Next()) / 1000000.0L;
      break;
    case 2:
    case 3: {  // any extended value, halved until the file would take it
      uint8_t b[10];
      in.Take(b, 10);
      if (!fuzz::ExtendedFromBytes(b, v)) v = 0;
      while (!Accepted(v)) v = std::ldexp(v, -64);
      break;
    }
    case 4: {  // a double subnormal, about 1e-308 down to 1e-324
      uint8_t b[8];
      in.Take(b, 8);
      uint64_t bits;
      std::memcpy(&bits, b, 8);
      bits &= ~(uint64_t(0x7FF) << 52);
      double d;
      std::memcpy(&d, &bits, 8);
      v = d;
      break;
    }
    case 5: {  // an extended subnormal
      uint8_t b[10];
      in.Take(b, 10);
      b[8] = 0;
      b[9] &= 0x80;
      fuzz::ExtendedFromBytes(b, v);
      break;
    }
    case 6:  // large values up to the pixel limit, and their repeats nearby
      v = static_cast<int8_t>(in.Next()) * 40000.0L + in.Next() / 16.0L;
      break;
    case 7:  // a coordinate seen before
      v = seen.empty() ? 0 : seen[in.Next() % seen.size()];
      break;
  }
  if (kind & 0x80) v = -v;
  if (!Accepted(v)) v = 0;
  seen.push_back(v);
  return v;
}

std::string Describe(int32_t k, int32_t threads) {
  std::string s = "K " + std::to_string(k) + ", " + std::to_string(threads) + " threads, nodes";
  for (int32_t i = 0; i < NodeCount; ++i)
    s += " (" + fuzz::Hex(Nodes[i].X) + ", " + fuzz::Hex(Nodes[i].Y) + ")";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Bytes in(data, size);
  const int32_t k = 3 + in.Next() % 10;
  const int32_t threads = 1 + in.Next() % 4;
  const int32_t n = 1 + in.Next() % 16;
  ResetSolverState();
  std::vector<Extended> seen;
  Nodes.assign(n, TNode{});
  for (TNode& node : Nodes) {
    node.X = NextCoordinate(in, seen);
    node.Y = NextCoordinate(in, seen);
    SetNodePixels(node);
  }
  NodeCount = n;

  oracle::GroupCount = k;
  oracle::SolveRoute();
  GroupCount = k;
  SolverThreads = threads;
  SolveRoute();

  FUZZ_CHECK(SolveError == nullptr, std::string("solve failed: ") + SolveError + "; " + Describe(k, threads));
  FUZZ_CHECK(Route == oracle::Route, "route differs from the plain solver's; " + Describe(k, threads));
  FUZZ_CHECK(fuzz::SameBits(TotalDistance, oracle::TotalDistance),
             "total " + fuzz::Hex(TotalDistance) + ", plain " + fuzz::Hex(oracle::TotalDistance) + "; " +
                 Describe(k, threads));
  std::vector<bool> visited(n, false);
  FUZZ_CHECK(Route.size() == static_cast<size_t>(n) && Route.front() == 0 && Route.back() == n - 1,
             "route ends wrong; " + Describe(k, threads));
  for (int32_t node : Route) {
    FUZZ_CHECK(node >= 0 && node < n && !visited[node],
               "route repeats or leaves out a node; " + Describe(k, threads));
    visited[node] = true;
  }
  return 0;
}
