// Values put into a translated message: in order, or where the translation puts them.
#include <gtest/gtest.h>

#include "cli/translate.h"

namespace {

TEST(Fill, PutsTheValuesWhereThePatternSays) {
  struct Case {
    const char* pattern;
    std::string filled;
  } cases[] = {
      {"%s: %s", "a: b"},
      {"%2$s, then %1$s", "b, then a"},
      {"100%% of %s", "100% of a"},
      {"%s %s %s", "a b "},  // a value the caller did not give stays empty
      {"no values", "no values"},
      {"%d and a lone %", "%d and a lone %"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::Fill(c.pattern, {"a", "b"}), c.filled) << c.pattern;
}

}  // namespace
