#pragma once
// What the fuzz harnesses share: building extended values from input bytes,
// comparing them bit for bit, and stopping on a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "solver/Core.h"

namespace fuzz {

// The 80 value bits; the padding bytes of a long double are noise.
inline bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

inline std::string Hex(Extended v) {
  unsigned char b[10];
  std::memcpy(b, &v, 10);
  std::string s;
  for (int i = 9; i >= 0; --i) {
    s += "0123456789abcdef"[b[i] >> 4];
    s += "0123456789abcdef"[b[i] & 15];
  }
  return s;
}

// The extended value of 10 bytes (mantissa, then sign and exponent), made
// canonical: the integer bit is set exactly for normal values, as every x87
// result has it. False for infinities and NaNs, which no reader produces.
inline bool ExtendedFromBytes(const uint8_t* p, Extended& out) {
  uint64_t mantissa;
  uint16_t signExponent;
  std::memcpy(&mantissa, p, 8);
  std::memcpy(&signExponent, p + 8, 2);
  if ((signExponent & 0x7FFF) == 0x7FFF) return false;
  if ((signExponent & 0x7FFF) == 0)
    mantissa &= ~(uint64_t(1) << 63);
  else
    mantissa |= uint64_t(1) << 63;
  unsigned char b[sizeof(Extended)] = {};
  std::memcpy(b, &mantissa, 8);
  std::memcpy(b + 8, &signExponent, 2);
  std::memcpy(&out, b, sizeof out);
  return true;
}

// Printable form of arbitrary bytes for a finding's report.
inline std::string Shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// A message as what() hands it out: up to the first NUL of the text.
inline std::string AsCString(const std::string& s) { return s.c_str(); }

// A finding: say what differs and abort, so libFuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "\nFINDING: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition, message)        \
  do {                                        \
    if (!(condition)) fuzz::Finding(message); \
  } while (0)
