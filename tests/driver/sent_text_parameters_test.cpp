// SentText's key and text as both components hand them to the table: a key that can match
// no display, a text cut at its first U+0000, and a long text read piece by piece into the
// rows it fills, in the ANSI code page (windows-1251 here).
#include <gtest/gtest.h>

#include <string>

#include "driver/display.h"
#include "driver/sent_text_parameters.h"

namespace {

using driver::SentTextParameters;

TEST(SentTextParameters, AKeyWithAZeroOrLongerThanAnyNameMatchesNothing) {
  struct Case {
    std::u16string key;
    bool matchable;
  };
  const Case cases[] = {
      {u"5", true},
      {u"", true},
      {std::u16string(u"5\0" u"9", 3), false},
      {std::u16string(1, u'\0'), false},
      {std::u16string(2 * driver::kMaxFieldLength, u'я'), true},
      {std::u16string(2 * driver::kMaxFieldLength + 1, u'я'), false},
  };
  for (const Case& c : cases) {
    const SentTextParameters parameters(c.key, u"x");
    EXPECT_EQ(parameters.Key().has_value(), c.matchable) << c.key.size();
  }
  EXPECT_EQ(SentTextParameters(u"Дисплей 5", u"").Key(), "\xC4\xE8\xF1\xEF\xEB\xE5\xE9 5");
}

TEST(SentTextParameters, TheTextEndsAtItsFirstZeroAndKeepsOnlyItsRows) {
  EXPECT_EQ(SentTextParameters(u"5", std::u16string(u"ab\0cd", 5)).Text(), "ab\n");
  EXPECT_EQ(SentTextParameters(u"5", u"Привет\nмир").Text(), "\xCF\xF0\xE8\xE2\xE5\xF2\n\xEC\xE8\xF0\n");
  // A million characters on the first line, then two more lines: the rows hold 20 of each.
  std::u16string text = u"А" + std::u16string(1000000, u'б') + u"\nB\nC\nD";
  EXPECT_EQ(SentTextParameters(u"5", text).Text(), "\xC0" + std::string(19, '\xE1') + "\nB\nC\n");
}

TEST(SentTextParameters, APairOfSurrogatesAtTheEndOfAPieceStaysOneCharacter) {
  // Line ends before any character leave no row, so the emoji is the first character,
  // wherever the pieces are cut; windows-1251 has no emoji: one "?".
  for (size_t ends = 4090; ends <= 4100; ++ends) {
    const std::u16string text = std::u16string(ends, u'\n') + u"\U0001F600x";
    EXPECT_EQ(SentTextParameters(u"5", text).Text(), "?x\n") << ends;
  }
}

}  // namespace
