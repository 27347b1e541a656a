#include <gtest/gtest.h>
#include "Unit1.h"
TEST(Solver, Placeholder) { EXPECT_TRUE(true); }
