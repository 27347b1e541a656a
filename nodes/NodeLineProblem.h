#pragma once
// What is wrong with a node line the reader refused, in words: the refusal
// itself quotes only the field that failed ("'' is not a valid floating
// point value" for "0.5<tab>0.25"), as the window's message must.
#include <cstddef>
#include <string>

// The line's likely fault (a tab or a comma between X and Y, a decimal
// comma, a missing or a third number, a leading blank), or empty when none
// of those fits. The line is given without its line end.
std::string NodeLineProblem(const char* begin, const char* end);
