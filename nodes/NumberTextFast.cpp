// The fast path of TextToNumber (see NumberText.h).
#include <cstdint>

#include "nodes/NumberText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^0 .. 10^27: 10^k = 2^k x 5^k with 5^k < 2^63, so each fits the 64-bit
// mantissa and the literal is the exact power.
constexpr Extended Pow10Exact[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                     1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                     1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

}  // namespace

bool FastTextToNumber(const char* b, const char* e, Extended& out) {
  // Why the bits equal TextToNumber's: a text taken here is v x 10^p with
  // v < 10^19 < 2^64 and |p| <= 27. Both v and 10^|p| are exact extended
  // values, so v * 10^p or v / 10^-p is one IEEE operation on exact
  // operands, which the x87 rounds once to the nearest value, ties to even,
  // when its precision control is 64 bits and it rounds to nearest (checked
  // below; anything else goes to the general rule). The result lies between
  // 10^-27 and 10^46, far from overflow and from the subnormals, so no second
  // rounding happens. TextToNumber gives the correctly rounded value of the
  // same real number, ties to even, so the two are the same value, and the
  // sign is applied exactly after rounding, which is symmetric. Zero digits
  // give a signed zero in both. The grammar below walks the text in the same
  // order as TextToNumber and gives up (false) on whatever it does not take,
  // so a text it accepts is one the general rule accepts too.
  unsigned short cw;
  __asm__("fnstcw %0" : "=m"(cw));
  if ((cw & 0x0F00) != 0x0300) return false;  // PC = 64 bits, RC = nearest

  const char* p = b;
  while (p != e && *p == ' ') ++p;
  bool negative = false;
  if (p != e && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t v = 0;
  int digits = 0;     // significant digits in v
  int64_t scale = 0;  // value = v x 10^scale before the exponent
  bool taken = false;
  for (; p != e && IsDigit(*p); ++p) {
    taken = true;
    const unsigned d = static_cast<unsigned>(*p - '0');
    if (digits == 0 && d == 0) continue;
    if (digits == 19) return false;
    v = v * 10 + d;
    ++digits;
  }
  if (p != e && *p == DecimalSeparator) {
    taken = true;
    for (++p; p != e && IsDigit(*p); ++p) {
      const unsigned d = static_cast<unsigned>(*p - '0');
      --scale;
      if (digits == 0 && d == 0) continue;
      if (digits == 19) return false;
      v = v * 10 + d;
      ++digits;
    }
  }
  if (!taken) return false;
  if (p != e && (*p == 'E' || *p == 'e')) {
    ++p;
    bool minus = false;
    if (p != e && (*p == '+' || *p == '-')) minus = *p++ == '-';
    int64_t exponent = 0;
    for (; p != e && IsDigit(*p) && exponent < 500; ++p) exponent = exponent * 10 + (*p - '0');
    scale += minus ? -exponent : exponent;
  }
  while (p != e && *p == ' ') ++p;
  if (p != e) return false;
  if (v == 0) {
    out = negative ? -0.0L : 0.0L;
    return true;
  }
  if (scale < -27 || scale > 27) return false;
  Extended r = static_cast<Extended>(v);
  r = scale >= 0 ? r * Pow10Exact[scale] : r / Pow10Exact[-scale];
  out = negative ? -r : r;
  return true;
}
