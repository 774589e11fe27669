// Names compared as 1C compares them: Latin and Cyrillic capitals, Ё among them, are the
// same letters as their small ones; nothing else changes.
#include "driver/component/letter_case.h"

#include <gtest/gtest.h>

namespace {

TEST(LetterCase, CapitalsOfBothAlphabetsAreTheirSmallLetters) {
  const struct {
    char16_t capital, small;
  } pairs[] = {{u'A', u'a'}, {u'Z', u'z'}, {u'А', u'а'}, {u'Я', u'я'}, {u'Ё', u'ё'}, {u'Й', u'й'},
               {u'Ъ', u'ъ'}, {u'Ѐ', u'ѐ'}, {u'Џ', u'џ'}, {u'І', u'і'}, {u'Ў', u'ў'}};
  for (const auto& p : pairs) {
    EXPECT_EQ(driver::component::SmallLetter(p.capital), p.small) << static_cast<int>(p.capital);
    EXPECT_EQ(driver::component::SmallLetter(p.small), p.small) << static_cast<int>(p.small);
  }
  // Neighbours of the ranges, digits and signs stand for themselves.
  for (const char16_t other : {u'@', u'[', u'`', u'{', u'0', u'_', u'\u03A3', u'\u0460', u'\u04D8', u'\u00C4'})
    EXPECT_EQ(driver::component::SmallLetter(other), other) << static_cast<int>(other);
}

TEST(LetterCase, WholeNamesCompareWithoutRegardToCase) {
  EXPECT_TRUE(driver::component::SameNameIgnoringCase(u"ЁЛКА", u"ёлка"));
  EXPECT_TRUE(driver::component::SameNameIgnoringCase(u"ФайлНастроек", u"фАЙЛнАСТРОЕК"));
  EXPECT_TRUE(driver::component::SameNameIgnoringCase(u"", u""));
  EXPECT_FALSE(driver::component::SameNameIgnoringCase(u"Ёлка", u"Елка"));  // Ё is not Е
  EXPECT_FALSE(driver::component::SameNameIgnoringCase(u"Текст", u"Teкст"));  // Latin T and e
  EXPECT_FALSE(driver::component::SameNameIgnoringCase(u"Текст", u"Текс"));
  EXPECT_FALSE(driver::component::SameNameIgnoringCase(u"Текс", u"Текст"));
}

}  // namespace
