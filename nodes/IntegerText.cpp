/*
 * Parses in one left-to-right pass: a prefix after the blanks selects the hexadecimal or decimal
 * loop, and both accumulate in 64 bits and throw one shared error quoting the whole text.
 */
#include "nodes/IntegerText.h"

#include "nodes/Errors.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t TextToInteger(const std::string& text) {
  const auto invalid = [&text]() {
    return NorrevikError(ErrorKind::Convert, "'" + text + "' is not a valid integer value");
  };
  const size_t size = text.size();
  size_t i = 0;
  while (i < size && text[i] == ' ') ++i;
  if (i == size) throw invalid();

  bool hex = false;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    hex = true;
    i += 1;
  } else if (text[i] == '0' && i + 1 < size && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (hex) {
    if (i == size) throw invalid();
    uint64_t v = 0;
    for (; i < size; ++i) {
      const int h = HexValue(text[i]);
      if (h < 0) throw invalid();
      v = v * 16 + static_cast<uint64_t>(h);
      // Tested after each digit, so v stays below 2^36 and cannot wrap however long the text is;
      // leading zeros do not count against the range.
      if (v > 0xFFFFFFFFu) throw invalid();
    }
    // "$FFFFFFFF" gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == size) throw invalid();
  int64_t v = 0;
  for (; i < size; ++i) {
    if (text[i] < '0' || text[i] > '9') throw invalid();
    v = v * 10 + (text[i] - '0');
    // The magnitude may reach 2147483648 here because the sign is applied last: "-2147483648" is
    // valid, while the same digits without the minus fail after the loop.
    if (v > 2147483648) throw invalid();
  }
  if (!negative && v > 2147483647) throw invalid();
  return static_cast<int32_t>(negative ? -v : v);
}
