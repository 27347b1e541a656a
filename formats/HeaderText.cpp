/*
 * Small text helpers for line-based headers, which work on bytes and ASCII only, so the locale has
 * no influence on what is read.
 */
#include "formats/HeaderText.h"

#include "nodes/Errors.h"

void RefuseLine(uint64_t line, const std::string& what) {
  throw NorrevikError(ErrorKind::Convert, line > 0 ? "line " + std::to_string(line) + ": " + what : what);
}

bool IsFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string TrimBlanks(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && (IsFieldBlank(text[from]) || text[from] == '\r')) ++from;
  while (to > from && (IsFieldBlank(text[to - 1]) || text[to - 1] == '\r')) --to;
  return text.substr(from, to - from);
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && IsFieldBlank(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsFieldBlank(line[pos])) ++pos;
    // Blanks at the end of a line leave an empty stretch here, which must not become a field; a
    // blank line gives no fields at all.
    if (pos > start) fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

int64_t PositiveCount(const std::string& text, int64_t most) {
  // Eighteen digits stay below 10^18 and so fit int64_t, which lets the loop go without an
  // overflow test. "007" gives 7, while "0", "+5" and "1.5" give 0.
  if (text.empty() || text.size() > 18) return 0;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= most ? value : 0;
}
