/*
 * Tests a refused node line for likely faults in a fixed order and returns the first that fits,
 * which NodeTextReader::Line keeps beside the conversion error.
 */
#include "nodes/NodeLineProblem.h"


#include "nodes/NumberText.h"

std::string NodeLineProblem(const char* b, const char* e) {
  const std::string line(b, e);
  if (line.empty()) return "";
  const std::string blank = "X and Y must be separated by a blank";
  // Separators come before the field count, since "0.5;0.25" has no blank and would pass for a
  // single number.
  if (line.find('\t') != std::string::npos) return blank + ", not a tab";
  if (line.find(';') != std::string::npos) return blank + ", not a semicolon";
  const std::size_t comma = line.find(',');
  if (comma != std::string::npos && DecimalSeparator != ',') {
    // "0.5,0.25" and "0.5, 0.25" separate with the comma; "0,5 0,25" writes
    // the decimals with it.
    const bool besideBlank =
        (comma > 0 && line[comma - 1] == ' ') || (comma + 1 < line.size() && line[comma + 1] == ' ');
    if (line.find(' ') == std::string::npos || besideBlank) return blank + ", not a comma";
    return std::string("the decimal separator is '") + DecimalSeparator + "', not a comma";
  }
  // The reader splits at the first blank, so the X text would be that blank alone.
  if (line[0] == ' ') return "a node line must not start with a blank";
  std::size_t fields = 0;
  // Counts field starts, so a run of blanks separates only once.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) ++fields;
  if (fields == 1) return "a node line holds two numbers, X and Y, separated by a blank";
  if (fields > 2) return "a node line holds two numbers, X and Y, not " + std::to_string(fields);
  return "";
}
