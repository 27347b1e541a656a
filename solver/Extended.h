#pragma once
// The 80-bit extended type and the few operations on it that must give the
// same bits on Linux and on Windows.
#include <cfloat>
#include <limits>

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
