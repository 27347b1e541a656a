// Number text both ways. A first byte ',' makes ',' the decimal separator,
// any other '.'; the rest is read as a field, and its first 10 bytes, as
// an extended value, are written.
// Reading: the harness's own walk through the rule decides valid or invalid.
// A valid text reads to what glibc's strtold makes of the same decimal
// (correctly rounded, ties to even), or is refused only when that overflows;
// an invalid one raises the conversion error with the whole text.
// Writing: the text must equal one built here from glibc's exact decimal
// digits, rounded half up at the 15th digit, and read back it must give the
// same text again.
#include <cmath>
#include <string>
#include <vector>

#include "nodes/Errors.h"
#include "tests/fuzz/FuzzSupport.h"
#include "nodes/NumberText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Decimal {
  bool valid = false;
  bool negative = false;
  std::string whole, fraction;  // digits before and after the separator
  bool exponentNegative = false;
  int exponent = 0;
};

Decimal Walk(const std::string& t, char separator) {
  Decimal d;
  size_t i = 0;
  const size_t n = t.size();
  while (i < n && t[i] == ' ') ++i;
  if (i < n && (t[i] == '+' || t[i] == '-')) d.negative = t[i++] == '-';
  while (i < n && IsDigit(t[i])) d.whole += t[i++];
  bool separatorTaken = false;
  if (i < n && t[i] == separator) {
    separatorTaken = true;
    ++i;
    while (i < n && IsDigit(t[i])) d.fraction += t[i++];
  }
  if (d.whole.empty() && d.fraction.empty() && !separatorTaken) return d;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) d.exponentNegative = t[i++] == '-';
    while (i < n && IsDigit(t[i]) && d.exponent < 500) d.exponent = d.exponent * 10 + (t[i++] - '0');
  }
  while (i < n && t[i] == ' ') ++i;
  d.valid = i == n;
  return d;
}

void CheckReading(const std::string& text, char separator) {
  const Decimal d = Walk(text, separator);
  bool refused = false;
  Extended value = 0;
  try {
    value = TextToNumber(text);
  } catch (const NorrevikError& e) {
    FUZZ_CHECK(e.Kind == ErrorKind::Convert, "wrong error kind for '" + fuzz::Shown(text) + "'");
    FUZZ_CHECK(e.what() == fuzz::AsCString("'" + text + "' is not a valid floating point value"),
               "wrong message for '" + fuzz::Shown(text) + "': " + fuzz::Shown(e.what()));
    refused = true;
  }
  if (!d.valid) {
    FUZZ_CHECK(refused, "accepted '" + fuzz::Shown(text) + "'");
    return;
  }
  const std::string plain = std::string(d.negative ? "-" : "") + (d.whole.empty() ? "0" : d.whole) + "." +
                            d.fraction + "0e" + (d.exponentNegative ? "-" : "") + std::to_string(d.exponent);
  const Extended expected = std::strtold(plain.c_str(), nullptr);
  if (std::isinf(expected)) {
    FUZZ_CHECK(refused, "accepted the overflow '" + fuzz::Shown(text) + "'");
    return;
  }
  FUZZ_CHECK(!refused, "refused '" + fuzz::Shown(text) + "'");
  FUZZ_CHECK(fuzz::SameBits(value, expected),
             "'" + fuzz::Shown(text) + "' read as " + fuzz::Hex(value) + ", glibc " + fuzz::Hex(expected));
}

// Significant decimal digits of |v| and the exponent of the first one, as
// glibc prints them. Digits from the 17th on are exact unless a rounding at
// the last printed digit carried into them, which shows as a run of zeros:
// then print every digit, which is exact.
std::string GlibcDigits(Extended v, int& exponent10) {
  std::vector<char> buf(64);
  std::snprintf(buf.data(), buf.size(), "%.40Le", std::fabs(v));
  std::string s = buf.data();
  if (s.find_first_not_of('0', 17) >= s.find('e')) {
    buf.resize(17100);
    std::snprintf(buf.data(), buf.size(), "%.17000Le", std::fabs(v));
    s = buf.data();
  }
  const size_t e = s.find('e');
  exponent10 = std::atoi(s.c_str() + e + 1);
  return s.substr(0, 1) + s.substr(2, e - 2);
}

// The general format with 15 significant digits, rounded half up.
std::string ReferenceText(Extended v, char separator) {
  if (v == 0) return "0";
  int e10;
  std::string digits = GlibcDigits(v, e10);
  std::string kept = digits.substr(0, 15);
  int E = e10 + 1;  // value = 0.d1d2... x 10^E
  if (digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      kept = "1" + kept.substr(0, 14);
      ++E;
    }
  }
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  const int n = static_cast<int>(kept.size());
  std::string out = v < 0 ? "-" : "";
  if (E >= -3 && E <= 15) {
    if (E <= 0) {
      out += "0" + std::string(1, separator) + std::string(-E, '0') + kept;
    } else if (n <= E) {
      out += kept + std::string(E - n, '0');
    } else {
      out += kept.substr(0, E) + separator + kept.substr(E);
    }
  } else {
    out += kept.substr(0, 1);
    if (n > 1) out += separator + kept.substr(1);
    out += "E" + std::to_string(E - 1);
  }
  return out;
}

void CheckWriting(Extended v, char separator) {
  const std::string text = NumberToText(v);
  const std::string expected = ReferenceText(v, separator);
  FUZZ_CHECK(text == expected, fuzz::Hex(v) + " written as '" + text + "', expected '" + expected + "'");
  Extended back = 0;
  try {
    back = TextToNumber(text);
  } catch (const NorrevikError& e) {
    fuzz::Finding("the written '" + text + "' is refused: " + e.what());
  }
  FUZZ_CHECK(NumberToText(back) == text, fuzz::Hex(v) + ": '" + text + "' reads back as " + fuzz::Hex(back) +
                                             ", written '" + NumberToText(back) + "'");
  CheckReading(text, separator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separator = data[0] == ',' ? ',' : '.';
  DecimalSeparator = separator;
  ++data;
  --size;
  Extended v;
  if (size >= 10 && fuzz::ExtendedFromBytes(data, v)) CheckWriting(v, separator);
  CheckReading(std::string(reinterpret_cast<const char*>(data), size), separator);
  return 0;
}
