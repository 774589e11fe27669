// What the display shows of the texts the equipment library sends: a line per row, trimmed,
// cut, aligned and converted; empty lines keep their rows; an empty text clears.
#include <gtest/gtest.h>

#include "driver/equipment/customer_display_rows.h"
#include "platform/unicode_text.h"

namespace {

using driver::Frame;
using namespace driver::equipment;

std::string Row(const Frame& frame, int row, CodePage page = CodePage::Windows1251) {
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += FromCodePage(static_cast<unsigned char>(frame[row * 20 + i]), page);
  return platform::unicode::Utf16ToUtf8(text);
}

TEST(CustomerDisplayRows, LaysEachLineOnItsRow) {
  struct Case {
    std::u16string text;
    Alignment alignment;
    std::string row1, row2;
  } cases[] = {
      {u"Молоко\nИтого: 89,90", Alignment::Center, "       Молоко       ", "    Итого: 89,90    "},
      {u"Молоко\r\nИтого: 89,90", Alignment::Left, "Молоко              ", "Итого: 89,90        "},
      {u"Молоко\rИтого", Alignment::Left, "Молоко              ", "Итого               "},
      // Spaces at the ends go; a no-break space (1C's sums) is a space; a tab too.
      {u"   Сыр  \n Итого: 1\u00A0234,50\u00A0\t", Alignment::Center, "        Сыр         ", "  Итого: 1 234,50   "},
      // Cut at twenty characters, after the spaces at its start are gone.
      {u"  Молоко ультрапастеризованное 3,2%\nx", Alignment::Center, "Молоко ультрапастери", "         x          "},
      // An odd free width puts the extra space after the line, as the driver centres.
      {u"123456789012345678\n1234567890123456789", Alignment::Center, " 123456789012345678 ", "1234567890123456789 "},
      // Lines past the second are dropped.
      {u"a\nb\nc", Alignment::Left, "a                   ", "b                   "},
  };
  for (const Case& c : cases) {
    CustomerDisplayRows rows(c.alignment, CodePage::Windows1251);
    const Frame frame = rows.Show(c.text);
    EXPECT_EQ(Row(frame, 0), c.row1) << Row(frame, 0);
    EXPECT_EQ(Row(frame, 1), c.row2) << Row(frame, 1);
  }
}

TEST(CustomerDisplayRows, AnEmptyLineKeepsItsRowAndAnEmptyTextClears) {
  CustomerDisplayRows rows(Alignment::Left, CodePage::Windows1251);
  rows.Show(u"Хлеб\nИтого: 42,00");
  Frame frame = rows.Show(u"\nИтого: 84,00");
  EXPECT_EQ(Row(frame, 0), "Хлеб                ");
  EXPECT_EQ(Row(frame, 1), "Итого: 84,00        ");
  frame = rows.Show(u"Сыр");  // one line: row 2 stays
  EXPECT_EQ(Row(frame, 0), "Сыр                 ");
  EXPECT_EQ(Row(frame, 1), "Итого: 84,00        ");
  frame = rows.Show(u"   \n");  // a line of spaces is blank, not empty
  EXPECT_EQ(Row(frame, 0), std::string(20, ' '));
  EXPECT_EQ(Row(frame, 1), "Итого: 84,00        ");
  rows.Show(u"a\nb");
  frame = rows.Show(u"");
  EXPECT_EQ(std::string(frame.begin(), frame.end()), std::string(40, ' '));
  rows.Show(u"a\nb");
  frame = rows.Clear();
  EXPECT_EQ(std::string(frame.begin(), frame.end()), std::string(40, ' '));
}

TEST(CustomerDisplayRows, ConvertsToTheChosenCodePage) {
  CustomerDisplayRows cp866(Alignment::Left, CodePage::Cp866);
  Frame frame = cp866.Show(u"Ёж Я\n€ 😀 x");
  // Ё is 0xF0 and Я 0x9F in cp866; the euro sign is not in it, nor is anything past U+FFFF.
  EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0xF0);
  EXPECT_EQ(static_cast<unsigned char>(frame[3]), 0x9F);
  EXPECT_EQ(Row(frame, 0, CodePage::Cp866), "Ёж Я                ");
  EXPECT_EQ(Row(frame, 1, CodePage::Cp866), "? ? x               ");
  CustomerDisplayRows cp1251(Alignment::Left, CodePage::Windows1251);
  frame = cp1251.Show(u"Ёж Я\n€ 😀 x");
  EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0xA8);
  EXPECT_EQ(static_cast<unsigned char>(frame[3]), 0xDF);
  EXPECT_EQ(static_cast<unsigned char>(frame[20]), 0x88);  // the euro sign is in windows-1251
  EXPECT_EQ(Row(frame, 1), "€ ? x               ");
}

}  // namespace
