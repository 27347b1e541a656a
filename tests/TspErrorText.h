#pragma once
// The formats suite's way to read a refused .tsp text's message.
#include <gtest/gtest.h>

#include <string>

#include "formats/TspReader.h"
#include "nodes/Errors.h"

// The one-line message ParseTspText raises for text (a conversion error),
// or "(no error)" when it reads the text.
inline std::string TspError(const std::string& text) {
  try {
    ParseTspText(text);
  } catch (const NorrevikError& e) {
    EXPECT_EQ(e.Kind, ErrorKind::Convert);
    return e.what();
  }
  return "(no error)";
}
