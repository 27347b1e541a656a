#include "nodes/NumberText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "nodes/Errors.h"

char DecimalSeparator = '.';

namespace {

__extension__ typedef unsigned __int128 U128;

// glibc's and MinGW's printf and strtold disagree on long double, so the
// conversions below use nothing but exact integer arithmetic.

// A non-negative integer of 32-bit limbs, least significant first, without
// zero limbs at the top. Only what the two conversions need; simple, not fast.
struct Big {
  std::vector<uint32_t> Limbs;

  explicit Big(uint64_t v = 0) {
    for (; v != 0; v >>= 32) Limbs.push_back(static_cast<uint32_t>(v));
  }
  bool IsZero() const { return Limbs.empty(); }
  int64_t BitLength() const {
    if (Limbs.empty()) return 0;
    return 32 * static_cast<int64_t>(Limbs.size() - 1) + (32 - __builtin_clz(Limbs.back()));
  }
  // this = this * m + a
  void MulAdd(uint32_t m, uint32_t a) {
    uint64_t carry = a;
    for (uint32_t& x : Limbs) {
      const uint64_t t = static_cast<uint64_t>(x) * m + carry;
      x = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) Limbs.push_back(static_cast<uint32_t>(carry));
  }
  void ShiftLeft(int64_t n) {
    if (Limbs.empty() || n <= 0) return;
    const int bits = static_cast<int>(n % 32);
    Limbs.insert(Limbs.begin(), static_cast<size_t>(n / 32), 0u);
    if (bits == 0) return;
    uint32_t carry = 0;
    for (size_t i = static_cast<size_t>(n / 32); i < Limbs.size(); ++i) {
      const uint32_t x = Limbs[i];
      Limbs[i] = (x << bits) | carry;
      carry = x >> (32 - bits);
    }
    if (carry != 0) Limbs.push_back(carry);
  }
  void ShiftRight(int64_t n) {
    const size_t limbs = static_cast<size_t>(n / 32);
    if (limbs >= Limbs.size()) {
      Limbs.clear();
      return;
    }
    Limbs.erase(Limbs.begin(), Limbs.begin() + static_cast<std::ptrdiff_t>(limbs));
    const int bits = static_cast<int>(n % 32);
    if (bits != 0) {
      for (size_t i = 0; i < Limbs.size(); ++i)
        Limbs[i] = (Limbs[i] >> bits) | (i + 1 < Limbs.size() ? Limbs[i + 1] << (32 - bits) : 0u);
    }
    while (!Limbs.empty() && Limbs.back() == 0) Limbs.pop_back();
  }
  void ShiftRight1() {
    for (size_t i = 0; i < Limbs.size(); ++i)
      Limbs[i] = (Limbs[i] >> 1) | (i + 1 < Limbs.size() ? Limbs[i + 1] << 31 : 0u);
    if (!Limbs.empty() && Limbs.back() == 0) Limbs.pop_back();
  }
  // Bits [from, from + 128) as one number.
  U128 Bits(int64_t from) const {
    const size_t first = static_cast<size_t>(from / 32);
    const int offset = static_cast<int>(from % 32);
    const auto limb = [this](size_t i) -> U128 { return i < Limbs.size() ? Limbs[i] : 0u; };
    U128 r = limb(first) | limb(first + 1) << 32 | limb(first + 2) << 64 | limb(first + 3) << 96;
    if (offset != 0) r = (r >> offset) | (limb(first + 4) << (128 - offset));
    return r;
  }
  bool AnyBitBelow(int64_t n) const {
    for (size_t i = 0; i < Limbs.size() && static_cast<int64_t>(i) * 32 < n; ++i) {
      const int64_t left = n - static_cast<int64_t>(i) * 32;
      const uint32_t mask = left >= 32 ? ~0u : ((1u << left) - 1);
      if ((Limbs[i] & mask) != 0) return true;
    }
    return false;
  }
};

int Compare(const Big& a, const Big& b) {
  if (a.Limbs.size() != b.Limbs.size()) return a.Limbs.size() < b.Limbs.size() ? -1 : 1;
  for (size_t i = a.Limbs.size(); i-- > 0;)
    if (a.Limbs[i] != b.Limbs[i]) return a.Limbs[i] < b.Limbs[i] ? -1 : 1;
  return 0;
}

// a -= b, where a >= b.
void Subtract(Big& a, const Big& b) {
  int64_t borrow = 0;
  for (size_t i = 0; i < a.Limbs.size(); ++i) {
    int64_t t = static_cast<int64_t>(a.Limbs[i]) - (i < b.Limbs.size() ? b.Limbs[i] : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    a.Limbs[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  while (!a.Limbs.empty() && a.Limbs.back() == 0) a.Limbs.pop_back();
}

void MulPow5(Big& v, int64_t k) {
  for (; k >= 13; k -= 13) v.MulAdd(1220703125u, 0);  // 5^13
  uint32_t m = 1;
  for (; k > 0; --k) m *= 5;
  v.MulAdd(m, 0);
}

void MulPow10(Big& v, int64_t k) {
  MulPow5(v, k);
  v.ShiftLeft(k);
}

// n / m for a quotient below 2^127 (one bit per step); inexact tells whether
// a remainder is left.
U128 SmallQuotient(Big n, Big m, bool& inexact) {
  const int64_t shift = n.BitLength() - m.BitLength();
  U128 q = 0;
  if (shift >= 0) {
    m.ShiftLeft(shift);
    for (int64_t i = shift; i >= 0; --i) {
      q <<= 1;
      if (Compare(n, m) >= 0) {
        Subtract(n, m);
        q |= 1;
      }
      if (i > 0) m.ShiftRight1();
    }
  }
  inexact = !n.IsZero();
  return q;
}

U128 BitLength128(U128 v) {
  const uint64_t hi = static_cast<uint64_t>(v >> 64);
  const uint64_t lo = static_cast<uint64_t>(v);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  return lo != 0 ? 64 - __builtin_clzll(lo) : 0;
}

// The 80-bit layout: 64-bit mantissa with explicit integer bit, then sign
// and 15-bit exponent (bias 16383); a subnormal has exponent 0 and the
// scale 2^-16445 per mantissa unit.
constexpr int64_t MinLsbExponent = -16445;
constexpr int64_t MaxBiasedExponent = 32766;

Extended Assemble(bool negative, uint64_t mantissa, int64_t biased) {
  unsigned char bytes[sizeof(Extended)] = {};
  const uint16_t top = static_cast<uint16_t>(biased | (negative ? 0x8000 : 0));
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &top, 2);
  Extended v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// The extended value nearest to (m + f) * 2^e2, ties to even, where f is 0
// when inexact is false and lies strictly inside (0, 1) when it is true; the
// caller gives m at least 65 bits whenever inexact is true. False on overflow.
U128 RoundToExtended(bool negative, U128 m, int64_t e2, bool inexact, Extended& out) {
  if (m == 0) {
    out = Assemble(negative, 0, 0);
    return true;
  }
  const int64_t len = BitLength128(m);
  int64_t lsb = std::max(len - 1 + e2 - 63, MinLsbExponent);
  const int64_t drop = lsb - e2;
  uint64_t mant;
  if (drop <= 0) {
    mant = static_cast<uint64_t>(m << -drop);
  } else if (drop > 128) {
    mant = 0;  // below half the smallest step
  } else {
    // half: the first dropped bit; rest: anything non-zero below it.
    mant = drop == 128 ? 0 : static_cast<uint64_t>(m >> drop);
    const bool half = ((m >> (drop - 1)) & 1) != 0;
    const bool rest = inexact || (m & ((U128(1) << (drop - 1)) - 1)) != 0;
    if (half && (rest || (mant & 1) != 0)) {
      ++mant;
      if (mant == 0) {  // carried out of 64 bits
        mant = uint64_t(1) << 63;
        ++lsb;
      }
    }
  }
  const int64_t biased = (mant >> 63) != 0 ? lsb + 63 + 16383 : 0;
  if (biased > MaxBiasedExponent) return false;
  out = Assemble(negative, mant, biased);
  return true;
}

constexpr uint64_t Pow10U64[19] = {1ull,
                                   10ull,
                                   100ull,
                                   1000ull,
                                   10000ull,
                                   100000ull,
                                   1000000ull,
                                   10000000ull,
                                   100000000ull,
                                   1000000000ull,
                                   10000000000ull,
                                   100000000000ull,
                                   1000000000000ull,
                                   10000000000000ull,
                                   100000000000000ull,
                                   1000000000000000ull,
                                   10000000000000000ull,
                                   100000000000000000ull,
                                   1000000000000000000ull};

// 5^0 .. 5^27, the powers below 2^63.
struct Pow5Table {
  uint64_t Powers[28];
  constexpr Pow5Table() : Powers() {
    Powers[0] = 1;
    for (int k = 1; k < 28; ++k) Powers[k] = Powers[k - 1] * 5;
  }
};
constexpr Pow5Table Pow5s;
inline uint64_t Pow5U64(int64_t k) { return Pow5s.Powers[k]; }

// Every binary value and every midpoint between two neighbours has at most
// 11515 significant decimal digits, so digits beyond this many only matter
// as "something non-zero follows".
constexpr size_t MaxKeptDigits = 12000;

// digits (no leading zero) x 10^p, correctly rounded. False on overflow.
bool DecimalToExtended(bool negative, const std::string& digits, int64_t p, Extended& out) {
  const int64_t nd = static_cast<int64_t>(digits.size());
  if (nd == 0 || nd + p < -4951) {  // below 10^-4952, under half the smallest subnormal
    out = Assemble(negative, 0, 0);
    return true;
  }
  if (nd - 1 + p > 4932) return false;  // at least 10^4933, above the largest value

  if (nd <= 19 && p >= -18 && p <= 18) {
    // Exact in 128 bits: a product, or a quotient with 65 or 66 bits and
    // the remainder as sticky information; rounded once.
    uint64_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<uint64_t>(c - '0');
    if (p >= 0) return RoundToExtended(negative, U128(v) * Pow10U64[p], 0, false, out);
    const uint64_t div = Pow10U64[-p];
    const int s = 65 + (64 - __builtin_clzll(div)) - (64 - __builtin_clzll(v));
    U128 n = U128(v) << s;
    return RoundToExtended(negative, n / div, -s, n % div != 0, out);
  }

  Big n;
  size_t i = 0;
  for (; i + 9 <= digits.size(); i += 9) {
    uint32_t chunk = 0;
    for (size_t j = i; j < i + 9; ++j) chunk = chunk * 10 + static_cast<uint32_t>(digits[j] - '0');
    n.MulAdd(1000000000u, chunk);
  }
  for (; i < digits.size(); ++i) n.MulAdd(10, static_cast<uint32_t>(digits[i] - '0'));

  if (p >= 0) {
    MulPow10(n, p);
    const int64_t len = n.BitLength();
    const int64_t cut = std::max<int64_t>(0, len - 100);
    return RoundToExtended(negative, n.Bits(cut), cut, n.AnyBitBelow(cut), out);
  }
  Big m(1);
  MulPow10(m, -p);
  // Scale so that the quotient has 66 or 67 bits.
  const int64_t s = 66 + m.BitLength() - n.BitLength();
  if (s >= 0)
    n.ShiftLeft(s);
  else
    m.ShiftLeft(-s);
  bool inexact;
  U128 q = SmallQuotient(n, m, inexact);
  return RoundToExtended(negative, q, -s, inexact, out);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A finite non-zero value as decimal digits: 0.Digits[0..Count) x 10^Exponent.
struct DecimalDigits {
  char Digits[20];
  int Count;
  int64_t Exponent;
};

// The leading 17 to 20 digits of the exact value mant x 2^e2, truncated.
// Only the first 16 digits of the exact value matter for rounding half up
// at the 15th. value x 10^t with t chosen so that its integer part q has
// 17 to 20 digits: q = mant x 5^t x 2^(e2 + t), a product and a shift, or
// for t < 0 a quotient by 5^-t.
DecimalDigits ScaleToDigits(uint64_t mant, int64_t e2) {
  const int64_t bits = 64 - __builtin_clzll(mant) + e2;  // value in [2^(bits-1), 2^bits)
  // floor((bits - 1) x log10(2)) + 1, the integer digits, off by at most one
  const int64_t estimate = (((bits - 1) * 78913) >> 18) + 1;
  const int64_t t = 18 - estimate;
  const int64_t shift = e2 + t;
  U128 q;
  const int mantBits = 64 - __builtin_clzll(mant);
  if (t >= 0 && t <= 27 && shift <= 0) {
    // The usual coordinates (about 1e-9 to 1e18): 5^t < 2^63, so the
    // product has at most 127 bits and the right shift truncates exactly as
    // the limb arithmetic below does.
    q = (U128(mant) * Pow5U64(t)) >> -shift;
  } else if (t >= 0 && t <= 27 && mantBits + 63 + shift <= 127) {
    q = (U128(mant) * Pow5U64(t)) << shift;
  } else if (t >= 0) {
    Big n(mant);
    MulPow5(n, t);
    if (shift >= 0)
      n.ShiftLeft(shift);
    else
      n.ShiftRight(-shift);
    q = n.Bits(0);
  } else {
    Big n(mant), m(1);
    MulPow5(m, -t);
    if (shift >= 0)
      n.ShiftLeft(shift);
    else
      m.ShiftLeft(-shift);
    bool inexact;
    q = SmallQuotient(n, m, inexact);
  }
  // q < 10^20: one 128-bit division, then 64-bit ones. Digits[0..Count) is
  // the decimal of q without trailing zeros, most significant first.
  constexpr uint64_t Ten19 = 10000000000000000000ull;
  const uint64_t head = static_cast<uint64_t>(q / Ten19);
  uint64_t tail = static_cast<uint64_t>(q % Ten19);
  DecimalDigits d;
  d.Count = 0;
  if (head != 0) d.Digits[d.Count++] = static_cast<char>('0' + head);
  char low[19];
  for (int j = 18; j >= 0; --j, tail /= 10) low[j] = static_cast<char>('0' + tail % 10);
  int j = 0;
  if (head == 0)
    while (j < 18 && low[j] == '0') ++j;
  for (; j < 19; ++j) d.Digits[d.Count++] = low[j];
  d.Exponent = d.Count - t;
  return d;
}

// Rounds half up at the 15th digit, a carry out of the first digit making
// "1" one decade up, and drops trailing zeros.
void RoundTo15Digits(DecimalDigits& d) {
  if (d.Count > 15) {
    const bool up = d.Digits[15] >= '5';
    d.Count = 15;
    if (up) {
      int j = 15;
      while (j > 0 && d.Digits[j - 1] == '9') d.Digits[--j] = '0';
      if (j == 0) {
        d.Digits[0] = '1';
        d.Count = 1;
        ++d.Exponent;
      } else {
        ++d.Digits[j - 1];
      }
    }
  }
  while (d.Count > 1 && d.Digits[d.Count - 1] == '0') --d.Count;
}

char* CopyDigits(const DecimalDigits& d, int from, int to, char* out) {
  for (int j = from; j < to; ++j) *out++ = d.Digits[j];
  return out;
}

// "0.00123", "400", "12.5": for decimal exponents -3 to 15.
char* WriteFixed(const DecimalDigits& d, char* out) {
  if (d.Exponent <= 0) {
    *out++ = '0';
    *out++ = DecimalSeparator;
    for (int64_t j = 0; j < -d.Exponent; ++j) *out++ = '0';
    return CopyDigits(d, 0, d.Count, out);
  }
  if (d.Count <= d.Exponent) {
    out = CopyDigits(d, 0, d.Count, out);
    for (int64_t j = d.Count; j < d.Exponent; ++j) *out++ = '0';
    return out;
  }
  out = CopyDigits(d, 0, static_cast<int>(d.Exponent), out);
  *out++ = DecimalSeparator;
  return CopyDigits(d, static_cast<int>(d.Exponent), d.Count, out);
}

// "1.2345E-5", "1E20": one digit before the separator, the exponent
// without a plus sign or leading zeros.
char* WriteExponent(const DecimalDigits& d, char* out) {
  *out++ = d.Digits[0];
  if (d.Count > 1) {
    *out++ = DecimalSeparator;
    out = CopyDigits(d, 1, d.Count, out);
  }
  *out++ = 'E';
  int64_t e10 = d.Exponent - 1;
  if (e10 < 0) {
    *out++ = '-';
    e10 = -e10;
  }
  char rev[20];
  int n = 0;
  do {
    rev[n++] = static_cast<char>('0' + e10 % 10);
    e10 /= 10;
  } while (e10 != 0);
  while (n > 0) *out++ = rev[--n];
  return out;
}

}  // namespace

char* NumberToChars(Extended value, char* out) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &value, sizeof bytes);
  uint64_t mant;
  uint16_t top;
  std::memcpy(&mant, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  const bool negative = (top & 0x8000) != 0;
  const int64_t biased = top & 0x7FFF;
  const auto put = [&out](const char* text) {
    while (*text != 0) *out++ = *text++;
    return out;
  };
  if (biased == 0x7FFF) {
    if (mant << 1 != 0) return put("NAN");
    return put(negative ? "-INF" : "INF");
  }
  if (mant == 0) return put("0");

  DecimalDigits d = ScaleToDigits(mant, (biased == 0 ? 1 : biased) - 16383 - 63);
  RoundTo15Digits(d);
  if (negative) *out++ = '-';
  return d.Exponent >= -3 && d.Exponent <= 15 ? WriteFixed(d, out) : WriteExponent(d, out);
}

std::string NumberToText(Extended Value) {
  char text[MaxNumberTextLength];
  return std::string(text, NumberToChars(Value, text));
}

void RaiseNumberTextError(const char* begin, const char* end, const char* mark) {
  std::string message;
  message.reserve(static_cast<size_t>(end - begin) + 48);
  message += '\'';
  message.append(begin, end);
  message += mark;
  message += '\'';
  message += NotANumberText;
  throw NorrevikError(ErrorKind::Convert, message);
}

Extended TextToNumber(const char* begin, const char* end) {
  Extended value;
  if (!TryTextToNumber(begin, end, value)) RaiseNumberTextError(begin, end, "");
  return value;
}

bool TryTextToNumber(const char* begin, const char* end, Extended& value) {
  const auto invalid = [] { return false; };
  const char* const text = begin;
  const size_t size = static_cast<size_t>(end - begin);
  size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // Significant digits without leading zeros; value = digits x 10^scale.
  std::string digits;
  int64_t scale = 0;
  bool dropped = false;  // a non-zero digit beyond MaxKeptDigits
  bool taken = false;
  const auto take = [&](char c, bool fraction) {
    taken = true;
    if (digits.empty() && c == '0') {
      if (fraction) --scale;
    } else if (digits.size() < MaxKeptDigits) {
      digits.push_back(c);
      if (fraction) --scale;
    } else {
      dropped = dropped || c != '0';
      if (!fraction) ++scale;
    }
  };
  for (; i < size && IsDigit(text[i]); ++i) take(text[i], false);
  if (i < size && text[i] == DecimalSeparator) {
    taken = true;
    for (++i; i < size && IsDigit(text[i]); ++i) take(text[i], true);
  }
  if (!taken) return invalid();

  int64_t exponent = 0;
  if (i < size && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool minus = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    for (; i < size && IsDigit(text[i]) && exponent < 500; ++i) exponent = exponent * 10 + (text[i] - '0');
    if (minus) exponent = -exponent;
  }
  while (i < size && text[i] == ' ') ++i;
  if (i != size) return invalid();

  if (dropped) {
    // Stands for the dropped tail: no binary value or midpoint lies between.
    digits.push_back('1');
    --scale;
  } else {
    while (!digits.empty() && digits.back() == '0') {
      digits.pop_back();
      ++scale;
    }
  }
  return DecimalToExtended(negative, digits, scale + exponent, value);
}

Extended TextToNumber(const std::string& Text) {
  return TextToNumber(Text.data(), Text.data() + Text.size());
}
