#pragma once
// Number text: how every number of the program is written and read. Both
// directions work on the exact binary value with integer arithmetic only, so
// the Linux and the Windows builds give the same text and the same bits.
#include <string>

#include "solver/Core.h"

extern char DecimalSeparator;  // decimal separator written and read; '.' until the shell reads the locale

// General format with 15 significant digits: "0.5", "400", "1.2345E-5".
// The exact value is rounded half up at the 15th digit.
std::string NumberToText(Extended Value);

// The longest text NumberToText writes ("-1.23456789012346E-4951" and the
// like), with room to spare.
constexpr int MaxNumberTextLength = 32;

// NumberToText into out[0 .. MaxNumberTextLength); returns the end of the text.
char* NumberToChars(Extended value, char* out);

// Reads blanks, sign, digits, separator, digits, exponent, blanks; the
// result is the correctly rounded extended value (ties to even). Anything
// else, or a value beyond the extended range, raises the conversion error
// "'<Text>' is not a valid floating point value".
Extended TextToNumber(const std::string& Text);
Extended TextToNumber(const char* begin, const char* end);

// TextToNumber without the error: false for a text it refuses.
bool TryTextToNumber(const char* begin, const char* end, Extended& value);

// The conversion error's words after the quoted text.
constexpr char NotANumberText[] = " is not a valid floating point value";

// Raises the conversion error for the text, with Mark after it inside the
// quotes ("" for the plain message).
[[noreturn]] void RaiseNumberTextError(const char* begin, const char* end, const char* mark);

// The common case of TextToNumber without allocation: true with the same
// bits as TextToNumber for plain texts of at most 19 significant digits and
// a power of ten up to 27 either way; false (out untouched) for anything
// else, valid or not, which the caller then gives to TextToNumber.
bool FastTextToNumber(const char* begin, const char* end, Extended& out);
