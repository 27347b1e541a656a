#pragma once
// What the .tsp and the TOUR reader share: lines of "KEY : VALUE" and of
// blank-separated fields, in any case, and the one-line error that names
// the line.
#include <cstdint>
#include <string>
#include <vector>

// Raises the conversion error "line N: what" ("what" alone when line is 0).
[[noreturn]] void RefuseLine(uint64_t line, const std::string& what);

// A blank between fields: space, tab, form feed, vertical tab. A CR ends a
// line, or is trimmed from one that ends in LF.
bool IsFieldBlank(char c);

// The text without blanks and CRs at either end.
std::string TrimBlanks(const std::string& text);

// The text with a to z made A to Z: keys and keywords are read in any case.
std::string UpperAscii(std::string text);

// The fields of a line, split at blanks.
std::vector<std::string> SplitFields(const std::string& line);

// A whole decimal number from 1 to most, or 0 when the text is anything else.
int64_t PositiveCount(const std::string& text, int64_t most);
