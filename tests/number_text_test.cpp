// Number text (writing and reading extended values) and the integer text rule.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "nodes/Errors.h"
#include "nodes/IntegerText.h"
#include "nodes/NumberText.h"

namespace {

class NumberTextTest : public ::testing::Test {
 protected:
  void SetUp() override { DecimalSeparator = '.'; }
  void TearDown() override { DecimalSeparator = '.'; }
};

// Bitwise equality of the 80 value bits (the 6 padding bytes are noise).
bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

std::string Hex(Extended v) {
  unsigned char b[10];
  std::memcpy(b, &v, 10);
  std::string s;
  for (int i = 9; i >= 0; --i) {
    const char* digits = "0123456789abcdef";
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

Extended FromBits(uint64_t mantissa, uint16_t signExponent) {
  unsigned char b[sizeof(Extended)] = {};
  std::memcpy(b, &mantissa, 8);
  std::memcpy(b + 8, &signExponent, 2);
  Extended v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

// Finite values of every kind: near 1, anywhere in the range, subnormal.
Extended RandomExtended(std::mt19937_64& g, int i) {
  uint64_t m = g();
  uint16_t e;
  if (i % 7 == 0) {
    e = 0;
    m &= ~(uint64_t(1) << 63);
  } else {
    e = i % 3 == 0 ? static_cast<uint16_t>(1 + g() % 32766)
                   : static_cast<uint16_t>(16383 + static_cast<int>(g() % 140) - 70);
    m |= uint64_t(1) << 63;
  }
  if (g() & 1) e |= 0x8000;
  return FromBits(m, e);
}

uint64_t Fnv1a(uint64_t h, const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

void ExpectConvertError(const std::string& text, const std::string& message) {
  try {
    TextToNumber(text);
    ADD_FAILURE() << "accepted '" << text << "'";
  } catch (const NorrevikError& e) {
    EXPECT_EQ(e.Kind, ErrorKind::Convert);
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST_F(NumberTextTest, WritesGeneralFormatWith15Digits) {
  struct Case {
    Extended Value;
    const char* Text;
  };
  const Case cases[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {0.5L, "0.5"},
      {0.015L, "0.015"},
      {0.0001L, "0.0001"},
      {0.001L, "0.001"},
      {400.0L, "400"},
      {12.75L, "12.75"},
      {3.25L, "3.25"},
      {-2.5L, "-2.5"},
      {0.042882L, "0.042882"},
      {0.985L, "0.985"},
      {100000000000000.0L, "100000000000000"},
      {0.00001L, "1E-5"},
      {0.000012345L, "1.2345E-5"},
      {-0.000012345L, "-1.2345E-5"},
      {1000000000000000.0L, "1E15"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      // Exact ties round up (glibc's printf would round these to even).
      {100000000000000.5L, "100000000000001"},
      {12345678901234.25L, "12345678901234.3"},
      // The rounding carries into a new leading digit.
      {999999999999999.5L, "1E15"},
      {0.09999999999999999L, "0.1"},
      {LDBL_MAX, "1.18973149535723E4932"},
      {-LDBL_MAX, "-1.18973149535723E4932"},
      {LDBL_MIN, "3.36210314311209E-4932"},
      {LDBL_TRUE_MIN, "3.64519953188247E-4951"},
      {1e100L, "1E100"},
      {ExtInfinity, "INF"},
      {-ExtInfinity, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToText(c.Value), c.Text) << Hex(c.Value);
  EXPECT_EQ(NumberToText(std::numeric_limits<Extended>::quiet_NaN()), "NAN");
}

TEST_F(NumberTextTest, WritesTheLocaleSeparator) {
  DecimalSeparator = ',';
  EXPECT_EQ(NumberToText(0.5L), "0,5");
  EXPECT_EQ(NumberToText(12.75L), "12,75");
  EXPECT_EQ(NumberToText(0.000012345L), "1,2345E-5");
  EXPECT_EQ(NumberToText(400.0L), "400");
}

TEST_F(NumberTextTest, ReadsValidTexts) {
  struct Case {
    const char* Text;
    Extended Value;
  };
  const Case cases[] = {
      {"0.5", 0.5L},
      {" 0.5 ", 0.5L},
      {"+.5", 0.5L},
      {"-.5", -0.5L},
      {"5.", 5.0L},
      {".", 0.0L},
      {".e", 0.0L},
      {"1e-3", 1e-3L},
      {"2E", 2.0L},
      {"2e+", 2.0L},
      {"1E+2", 100.0L},
      {"  12.75   ", 12.75L},
      {"0.042882", 0.042882L},
      {"0.1", 0.1L},
      {"1e-1", 0.1L},
      {"2.5E-1", 0.25L},
      {"007", 7.0L},
      {"0.30000000000000000000000001", 0.30000000000000000000000001L},
      {"123456789012345678901234567890", 123456789012345678901234567890.0L},
      {"1e0000000000000000005", 1e5L},
      {"1e499", 1e499L},
      {"4.9e-499", 4.9e-499L},
      {"1e4932", 1e4932L},
      {"1.18973149535723176502e+4932", LDBL_MAX},
      {"1.18973149535723176505e+4932", LDBL_MAX},
      {"3.36210314311209350626e-4932", LDBL_MIN},
      {"3.6e-4951", LDBL_TRUE_MIN},
      {"1.9e-4951", LDBL_TRUE_MIN},
      {"1.8e-4951", 0.0L},  // below half the smallest subnormal
      {"1e-4999", 0.0L},
      // Exactly halfway between 1 and the next value: ties go to the even one.
      {"1.0000000000000000000542101086242752217003726400434970855712890625", 1.0L},
      {"1.0000000000000000001626303258728256651011179201304912567138671875", 0x1.0000000000000004p0L},
      {"1.00000000000000000005421010862427522170037264004349708557128906251", 0x1.0000000000000002p0L},
  };
  for (const Case& c : cases) {
    const Extended v = TextToNumber(c.Text);
    EXPECT_TRUE(SameBits(v, c.Value)) << c.Text << " gave " << Hex(v) << ", not " << Hex(c.Value);
  }
  EXPECT_TRUE(std::signbit(TextToNumber("-0")));
}

TEST_F(NumberTextTest, ReadsVeryLongDigitStrings) {
  // A tie followed far beyond the kept digits by a 1 is no tie any more.
  const std::string tie = "1.0000000000000000000542101086242752217003726400434970855712890625";
  EXPECT_TRUE(SameBits(TextToNumber(tie + std::string(15000, '0')), 1.0L));
  EXPECT_TRUE(SameBits(TextToNumber(tie + std::string(15000, '0') + "1"), 0x1.0000000000000002p0L));
  EXPECT_TRUE(SameBits(TextToNumber("0." + std::string(4000, '0') + "1e4001"), 1.0L));
  EXPECT_TRUE(SameBits(TextToNumber("1" + std::string(4999, '0') + "e-4999"), 1.0L));
  EXPECT_TRUE(SameBits(TextToNumber("1" + std::string(4932, '0')), 1e4932L));
  const std::string tooBig = "1" + std::string(4933, '0');
  ExpectConvertError(tooBig, "'" + tooBig + "' is not a valid floating point value");
}

TEST_F(NumberTextTest, RefusesInvalidTexts) {
  const char* const texts[] = {
      "",      " ",     "+",    "-",     "1 000",  "0.5x",   "\t0.5",    "0,5",  "e5",      "--1",
      "1e+-5", "1.2.3", "0x10", "1e5 x", "1e5000", "1e4999", "1.2e4932", "5 e1", "1e50000",
  };
  for (const char* text : texts)
    ExpectConvertError(text, std::string("'") + text + "' is not a valid floating point value");
}

TEST_F(NumberTextTest, ExponentStopsTakingDigitsAt500) {
  // "1e5000": 5, 0, 0 make 500, and the last 0 is left over, so the text is invalid;
  // below 500 one more digit is still taken.
  ExpectConvertError("1e5000", "'1e5000' is not a valid floating point value");
  EXPECT_TRUE(SameBits(TextToNumber("1e-4999"), 0.0L));
  EXPECT_TRUE(SameBits(TextToNumber("1e0499"), 1e499L));
  EXPECT_TRUE(SameBits(TextToNumber("0.000001e4938"), 1e4932L));
}

TEST_F(NumberTextTest, ReadsTheLocaleSeparatorOnly) {
  DecimalSeparator = ',';
  EXPECT_TRUE(SameBits(TextToNumber("0,5"), 0.5L));
  EXPECT_TRUE(SameBits(TextToNumber("1,25E1"), 12.5L));
  ExpectConvertError("0.5", "'0.5' is not a valid floating point value");
}

TEST_F(NumberTextTest, SixDecimalGridSurvivesTheRoundTrip) {
  // Every coordinate that generation can make (and every other millionth
  // from 0.001 on, below which the text turns scientific) is written as its
  // own short decimal and read back to the same bits.
  for (int32_t k = 1000; k <= 1000000; ++k) {
    const Extended v = static_cast<Extended>(k) / 1000000;
    std::string fraction = std::to_string(1000000 + k).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const std::string expected = k == 1000000 ? "1" : fraction.empty() ? "0" : "0." + fraction;
    const std::string text = NumberToText(v);
    ASSERT_EQ(text, expected) << k;
    ASSERT_TRUE(SameBits(TextToNumber(text), v)) << text;
  }
}

TEST_F(NumberTextTest, RoundTripKeeps15Digits) {
  std::mt19937_64 g(1);
  for (int i = 0; i < 2000; ++i) {
    const Extended v = RandomExtended(g, i);
    const std::string text = NumberToText(v);
    const Extended back = TextToNumber(text);
    // Written again, the value read back gives the same text.
    ASSERT_EQ(NumberToText(back), text) << Hex(v);
    if (v != 0) {
      ASSERT_LE(std::fabs(static_cast<double>((back - v) / v)), 5.1e-15) << text;
    }
  }
}

// Values to write and texts to read, the same on every target: digits of
// up to 18 and 20 places around the separator, exponents across the range.
struct Sample {
  Extended Value;
  std::string Text;
};

std::vector<Sample> Samples() {
  std::mt19937_64 g(7);
  std::vector<Sample> samples;
  for (int i = 0; i < 1500; ++i) {
    Sample s;
    s.Value = RandomExtended(g, i);
    // One draw per statement: the order of calls inside one expression is
    // left open by C++ and differs between compilers. This order is the one
    // the digest below was recorded with.
    const int exponent = static_cast<int>(g() % 9800) - 4900;
    const uint64_t fraction = g();
    const uint64_t whole = g() % 1000000000000000000ull;
    const bool negative = g() & 1;
    s.Text = (negative ? "-" : "") + std::to_string(whole) + "." + std::to_string(fraction) + "e" +
             std::to_string(exponent);
    samples.push_back(s);
  }
  return samples;
}

// A digest of all conversions of the samples, recorded on Linux, where the
// test below checks each of them against glibc: the Windows build must give
// the same texts and bits.
TEST_F(NumberTextTest, SameResultsOnEveryTarget) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const Sample& s : Samples()) {
    const std::string text = NumberToText(s.Value);
    h = Fnv1a(h, text.data(), text.size());
    const Extended v = TextToNumber(s.Text);
    h = Fnv1a(h, &v, 10);
  }
  EXPECT_EQ(h, 0x85FC88E92BAD5E0Full);
}

#ifdef __GLIBC__
// glibc's %.14Le text of v in the general format: its rounding of the exact
// value agrees with ours except on exact ties, which random values never hit.
std::string GlibcGeneralText(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", v);
  const std::string s = buf[0] == '-' ? buf + 1 : buf;
  const size_t e = s.find('e');
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const long exponent = std::atol(s.c_str() + e + 1) + 1;
  const long n = static_cast<long>(digits.size());
  std::string out = buf[0] == '-' ? "-" : "";
  if (exponent >= -3 && exponent <= 15) {
    if (exponent <= 0)
      out += "0." + std::string(-exponent, '0') + digits;
    else if (n <= exponent)
      out += digits + std::string(exponent - n, '0');
    else
      out += digits.substr(0, exponent) + "." + digits.substr(exponent);
  } else {
    out += digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + "E" + std::to_string(exponent - 1);
  }
  return out;
}

// glibc's strtold is correctly rounded, ties to even, like our reader.
TEST_F(NumberTextTest, AgreesWithGlibc) {
  std::mt19937_64 g(11);
  for (const Sample& s : Samples()) {
    ASSERT_EQ(NumberToText(s.Value), GlibcGeneralText(s.Value)) << Hex(s.Value);
    ASSERT_TRUE(SameBits(TextToNumber(s.Text), std::strtold(s.Text.c_str(), nullptr))) << s.Text;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*Le", static_cast<int>(g() % 40), s.Value);
    ASSERT_TRUE(SameBits(TextToNumber(buf), std::strtold(buf, nullptr))) << buf;
  }
}
#endif

TEST(IntegerTextTest, ReadsValidTexts) {
  struct Case {
    const char* Text;
    int32_t Value;
  };
  const Case cases[] = {
      {"100", 100},
      {" 5", 5},
      {"   42", 42},
      {"0x10", 16},
      {"0X10", 16},
      {"$10", 16},
      {"x10", 16},
      {"X1f", 31},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$7fffffff", INT32_MAX},
      {"$000000000A", 10},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"+0", 0},
      {"00", 0},
      {"-0", 0},
      {"+13", 13},
      {"-7", -7},
      {"0000000000000000000000012", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInteger(c.Text), c.Value) << c.Text;
}

TEST(IntegerTextTest, RefusesInvalidTexts) {
  const char* const texts[] = {
      "",  " ",    "5 ",  "3000000000", "2147483648", "-2147483649", "-$10", "+0x10",
      "$", "0x",   "x",   "$100000000", "1.5",        "abc",         "\t5",  "+",
      "-", "0x-1", "- 5", "$ 1",        "00x10",      "1e3",         "$G",   "5\n",
  };
  for (const char* text : texts) {
    try {
      TextToInteger(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const NorrevikError& e) {
      EXPECT_EQ(e.Kind, ErrorKind::Convert);
      EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

// Texts shaped like number text, valid or nearly so: blanks, signs, up to 22
// digits on either side, exponents around the fast range and beyond, both
// separators, and now and then a stray byte.
std::string RandomNumberText(std::mt19937_64& g) {
  const auto pick = [&g](int n) { return static_cast<int>(g() % static_cast<uint64_t>(n)); };
  const auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (pick(4) == 0 ? 0 : pick(10)));
    return s;
  };
  std::string t(pick(5) == 0 ? pick(3) : 0, ' ');
  if (pick(3) == 0) t += "+-"[pick(2)];
  t += digits(pick(4) == 0 ? pick(23) : pick(10));
  if (pick(4) != 0) t += pick(10) == 0 ? ',' : '.';
  t += digits(pick(4) == 0 ? pick(23) : pick(16));
  if (pick(3) == 0) {
    t += "eE"[pick(2)];
    if (pick(2) == 0) t += "+-"[pick(2)];
    t += std::to_string(pick(6) == 0 ? pick(600) : pick(40));
  }
  if (pick(5) == 0) t.append(pick(3), ' ');
  if (pick(30) == 0) t.insert(t.begin() + pick(static_cast<int>(t.size()) + 1), "x\t.e"[pick(4)]);
  return t;
}

// The fast path may decline anything, but what it takes must be what the
// general rule gives, bit for bit, under either separator.
TEST_F(NumberTextTest, FastPathGivesTheGeneralRuleBits) {
  std::mt19937_64 g(2024);
  int taken = 0;
  for (int i = 0; i < 400000; ++i) {
    DecimalSeparator = i % 8 == 0 ? ',' : '.';
    const std::string t = RandomNumberText(g);
    Extended fast;
    if (!FastTextToNumber(t.data(), t.data() + t.size(), fast)) continue;
    ++taken;
    Extended general;
    try {
      general = TextToNumber(t);
    } catch (const NorrevikError&) {
      FAIL() << "fast path took '" << t << "', which the general rule refuses";
    }
    ASSERT_TRUE(SameBits(fast, general)) << "'" << t << "': " << Hex(fast) << " vs " << Hex(general);
  }
  // Most of these texts are plain decimals; the fast path must carry them.
  EXPECT_GT(taken, 200000);
}

TEST_F(NumberTextTest, FastPathEdges) {
  struct Case {
    const char* Text;
    bool Fast;  // taken by the fast path (then with the general rule's bits)
  };
  const std::string zeros(5000, '0');
  const std::string longFraction = "0." + zeros + "1E5001";  // exponent stops at 500: refused
  const std::string scaledBack = "0." + zeros + "1E4999";    // "499" < 500 takes the last 9: 0.01
  const std::string backInRange = "0." + std::string(600, '0') + "1E600";  // 0.1
  const Case cases[] = {
      {"9999999999999999999", true},       // 19 digits: the most v holds
      {"99999999999999999999", false},     // 20
      {"18446744073709551615e-3", false},  // 20 digits
      {"9223372036854775809", true},       // above 2^63: converted as unsigned
      {"9999999999999999999e27", true},    // the largest power taken
      {"9999999999999999999e28", false},
      {"1e-27", true},
      {"1e-28", false},
      {"0.000000000000000000000000001", true},  // 10^-27 by its leading zeros
      {"123456789012345678.9e-26", true},       // 10^-27 after the fraction digit
      {"123456789012345678.9e-27", false},
      {"-0", true},
      {"-.", true},
      {".", true},
      {" +5. ", true},
      {"2E", true},
      {"2E+", true},
      {"0.1\t", false},
      {"", false},
      {"+", false},
      {"E5", false},
      {"1 000", false},
      {longFraction.c_str(), false},
      {scaledBack.c_str(), true},
      {backInRange.c_str(), true},
  };
  for (const Case& c : cases) {
    const std::string t = c.Text;
    Extended fast;
    const bool took = FastTextToNumber(t.data(), t.data() + t.size(), fast);
    EXPECT_EQ(took, c.Fast) << t.substr(0, 40);
    if (took) {
      EXPECT_TRUE(SameBits(fast, TextToNumber(t))) << t.substr(0, 40);
    }
  }
  // 53-bit precision (how Windows starts threads) would round differently:
  // the fast path declines rather than give other bits.
  unsigned short saved, cw;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  cw = static_cast<unsigned short>((saved & ~0x0300u) | 0x0200u);
  __asm__ volatile("fldcw %0" : : "m"(cw));
  Extended v;
  const char text[] = "0.1";
  const bool took = FastTextToNumber(text, text + 3, v);
  __asm__ volatile("fldcw %0" : : "m"(saved));
  EXPECT_FALSE(took);
}

}  // namespace
