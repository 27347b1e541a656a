#pragma once
// What every floor of the program shares: the 80-bit extended type with the
// few operations on it that must give the same bits on Linux and on
// Windows, the node record and the node set, and the index list type.
// Unit1.h adds the solver's own state and routines.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <vector>

using Extended = long double;

static_assert(sizeof(long double) == 16, "long double must be the 80-bit x87 type padded to 16 bytes");
static_assert(LDBL_MANT_DIG == 64, "long double must carry a 64-bit mantissa");

constexpr Extended ExtInfinity = std::numeric_limits<Extended>::infinity();

// glibc and MinGW-w64 ship different sqrtl/atan2l code paths (errno
// handling, special cases); the x87 instructions themselves are exact and
// identical on both, so use them directly.
inline Extended ExtSqrt(Extended v) {
  Extended r;
  __asm__("fsqrt" : "=t"(r) : "0"(v));
  return r;
}

// fpatan computes atan(st1 / st0) with the quadrant of (x = st0, y = st1).
inline Extended ExtAtan2(Extended y, Extended x) {
  Extended r;
  __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// Windows starts new threads with the x87 precision set to 53 bits, and
// Wine copies that; Linux starts with 64 bits. Every extended computation of
// the solver runs after this call so that both targets round alike.
inline void UseExtendedPrecision() {
  unsigned short cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>((cw & ~0x0300u) | 0x0300u);  // PC = 11: 64-bit mantissa
  __asm__ volatile("fldcw %0" : : "m"(cw));
}

// One point: coordinates in the unit square (Y grows downward) and its pixel.
struct TNode {
  Extended X;
  Extended Y;
  int32_t PX;
  int32_t PY;
};

// Index lists of the solver. Copies are values; the one place that needs a
// second name for the same entries, BestOut, is a pointer.
using inar = std::vector<int32_t>;

extern std::vector<TNode> Nodes;  // the node set; only [0, NodeCount) is in use
extern int32_t NodeCount;         // nodes in use; 0 <= NodeCount <= Nodes.size()
