#include "platform/ansi.h"

#include <gtest/gtest.h>

using namespace platform::ansi;

TEST(Ansi, CyrillicRoundTripsThroughWindows1251) {
  // "Товар" in windows-1251.
  const std::string cp1251 = "\xD2\xEE\xE2\xE0\xF0";
  EXPECT_EQ(FromUtf8("Товар"), cp1251);
  EXPECT_EQ(ToUtf8(cp1251), "Товар");
  EXPECT_EQ(FromUtf16(u"Товар"), cp1251);
  EXPECT_EQ(ToUtf16(cp1251), u"Товар");
  EXPECT_EQ(CodePageName(), "CP1251");
}

TEST(Ansi, EveryByteSurvivesTheWayThroughUtf16AndBack) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    if (ToUtf16(one)[0] == 0xFFFD) continue;  // a hole of the code page
    EXPECT_EQ(FromUtf16(ToUtf16(one)), one) << b;
    EXPECT_EQ(FromUtf8(ToUtf8(one)), one) << b;
  }
}

TEST(Ansi, UnmappableAndMalformedInputBecomesQuestionMark) {
  struct Case {
    std::string utf8;
    std::string ansi;
  } cases[] = {
      {"日本", "??"},
      {"a\xFF" "b", "a?b"},         // a byte that starts no sequence
      {"\xD0", "?"},                // a cut sequence
      {"x😀y", "x?y"},              // outside the basic plane
      {"№", "\xB9"},                // in the page, outside Latin and Cyrillic
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.ansi) << c.utf8;
  EXPECT_EQ(FromUtf16(u"\xD83D\xDE00"), "?");  // a surrogate pair is one character
  EXPECT_EQ(FromUtf16(u"\xD83D"), "?");        // a lone surrogate
}
