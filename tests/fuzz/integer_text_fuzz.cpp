// The integer text rule on arbitrary bytes against a walk through the rule
// written here: the same value, or the conversion error with the whole text.
#include <string>

#include "nodes/Errors.h"
#include "tests/fuzz/FuzzSupport.h"
#include "nodes/IntegerText.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value by the rule, or false when the text breaks it.
bool Reference(const std::string& t, int32_t& value) {
  size_t i = 0;
  const size_t n = t.size();
  while (i < n && t[i] == ' ') ++i;
  bool hex = false;
  if (i < n && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < n && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  bool negative = false;
  if (!hex && i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const unsigned base = hex ? 16 : 10;
  if (i == n) return false;
  // Leading zeros never change the value; past them at most 8 hex or 10
  // decimal digits can be in range.
  while (i + 1 < n && t[i] == '0') ++i;
  if (n - i > (hex ? 8u : 10u)) {
    for (; i < n; ++i)
      if (HexDigit(t[i]) < 0 || HexDigit(t[i]) >= static_cast<int>(base)) return false;
    return false;
  }
  unsigned long long v = 0;
  for (; i < n; ++i) {
    const int d = HexDigit(t[i]);
    if (d < 0 || d >= static_cast<int>(base)) return false;
    v = v * base + static_cast<unsigned>(d);
  }
  if (hex) {
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  if (v > (negative ? 2147483648ull : 2147483647ull)) return false;
  value = negative ? static_cast<int32_t>(-static_cast<long long>(v)) : static_cast<int32_t>(v);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int32_t expected = 0;
  const bool valid = Reference(text, expected);
  try {
    const int32_t value = TextToInteger(text);
    FUZZ_CHECK(valid, "accepted '" + fuzz::Shown(text) + "' as " + std::to_string(value));
    FUZZ_CHECK(value == expected, "'" + fuzz::Shown(text) + "' read as " + std::to_string(value) +
                                      ", expected " + std::to_string(expected));
  } catch (const NorrevikError& e) {
    FUZZ_CHECK(!valid, "refused '" + fuzz::Shown(text) + "', expected " + std::to_string(expected));
    FUZZ_CHECK(e.Kind == ErrorKind::Convert, "wrong error kind for '" + fuzz::Shown(text) + "'");
    FUZZ_CHECK(e.what() == fuzz::AsCString("'" + text + "' is not a valid integer value"),
               "wrong message for '" + fuzz::Shown(text) + "'");
  }
  return 0;
}
