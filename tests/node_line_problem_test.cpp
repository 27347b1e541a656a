// The words that go with a refused node line.
#include <gtest/gtest.h>

#include <string>

#include "nodes/Errors.h"
#include "nodes/NodeLineProblem.h"
#include "nodes/NodeText.h"
#include "nodes/NumberText.h"

namespace {

// Each row pairs a line with its exact expected words; an empty Problem means there is nothing to
// add, as for "abc 0.25". In "0.5, 0.25" a blank is present too, yet the comma is still what gets
// named.
TEST(NodeLineProblem, SaysWhatIsWrongWithTheLine) {
  // The separator decides how a comma is judged: with '.', "0,5 0,25" is blamed on the decimal
  // separator, but "0.5,0.25" on what stands between X and Y.
  DecimalSeparator = '.';
  const struct {
    const char* Line;
    const char* Problem;
  } cases[] = {
      {"0.5\t0.25", "X and Y must be separated by a blank, not a tab"},
      {"0.5 \t0.25", "X and Y must be separated by a blank, not a tab"},
      {"0.5,0.25", "X and Y must be separated by a blank, not a comma"},
      {"0.5, 0.25", "X and Y must be separated by a blank, not a comma"},
      {"0.5;0.25", "X and Y must be separated by a blank, not a semicolon"},
      {"0,5 0,25", "the decimal separator is '.', not a comma"},
      {" 0.5 0.25", "a node line must not start with a blank"},
      {"0.5", "a node line holds two numbers, X and Y, separated by a blank"},
      {"0.1 0.2 0.3", "a node line holds two numbers, X and Y, not 3"},
      {"abc 0.25", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string line = c.Line;
    EXPECT_EQ(NodeLineProblem(line.data(), line.data() + line.size()), c.Problem) << c.Line;
  }
  // Where the comma is the decimal separator it is no fault of its own.
  DecimalSeparator = ',';
  const std::string decimal = "0,5\t0,25";
  EXPECT_EQ(NodeLineProblem(decimal.data(), decimal.data() + decimal.size()),
            "X and Y must be separated by a blank, not a tab");
  // The separator is global and this test has no fixture to restore it, so later tests in the
  // process rely on this reset.
  DecimalSeparator = '.';
}

// The reader keeps the window's message and gives the words beside it.
TEST(NodeLineProblem, TheReaderKeepsThemForItsRefusedLine) {
  DecimalSeparator = '.';
  const std::string text = "0.5 0.5\r\n0.25\t0.75\r\n";
  NodeTextReader reader(text.size());
  try {
    reader.Feed(text.data(), text.data() + text.size());
    reader.Finish();
    ADD_FAILURE() << "the tab was read";
  } catch (const NorrevikError& e) {
    // The message quotes an empty text and never mentions the tab; only RefusedLineProblem names
    // it.
    EXPECT_STREQ(e.what(), "'' is not a valid floating point value");
    EXPECT_EQ(reader.LineNumber(), 2u);
    EXPECT_EQ(reader.RefusedLineProblem(), "X and Y must be separated by a blank, not a tab");
  }
}

}  // namespace
