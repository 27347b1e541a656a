#pragma once
// The integer text rule of the two edits (node count and group count).
#include <cstdint>
#include <string>

// Leading blanks, then a signed decimal in the 32-bit range or a hexadecimal
// form ("$", "x", "X", "0x", "0X" and 1..8 significant hex digits, no sign,
// taken as a 32-bit two's-complement pattern), and nothing after it.
// Anything else raises the conversion error "'<text>' is not a valid integer value".
int32_t TextToInteger(const std::string& text);
