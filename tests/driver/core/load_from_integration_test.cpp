// The display table loaded from a given settings file, with pseudo-terminals as the displays.
#include <string>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(LoadFrom, ReadsTheGivenFileOrLeavesTheTableAsItWas) {
  TempDir dir;
  testing_support::PseudoTerminal a, b;
  testing_support::WriteFile(dir.File("a.ini"), "[VORLANCD0]\nfNum=5\nfComPortName=" + a.SlavePath() +
                                                    "\n[VORLANCD1]\nfNum=6\nfComPortName=" + a.SlavePath() + "\n");
  testing_support::WriteFile(dir.File("b.ini"), "[VORLANCD0]\nfNum=7\nfComPortName=" + b.SlavePath() + "\n");
  driver::core::CDisplayTable table;
  ASSERT_TRUE(table.LoadFrom(dir.File("a.ini")));
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_NE(table.Find("6"), nullptr);
  for (const std::string& bad : {dir.File("missing.ini"), dir.Path()}) {
    EXPECT_FALSE(table.LoadFrom(bad)) << bad;
    EXPECT_EQ(table.Count(), 2u) << bad;
  }
  ASSERT_TRUE(table.LoadFrom(dir.File("b.ini")));
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.Find("5"), nullptr);
  EXPECT_EQ(table.Send("7", "b"), 0);
  EXPECT_NE(b.Read(40).find('b'), std::string::npos);
}

}  // namespace
