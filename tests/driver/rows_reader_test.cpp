// The layout read as a stream: what the rows keep of a text lays out as the whole text does,
// however the text is cut into pieces, and reading stops mattering after the third line.
#include <gtest/gtest.h>

#include <string>

#include "driver/two_row_layout.h"

namespace {

using driver::Frame;
using driver::LayOutText;
using driver::RowsReader;

std::string Shown(const Frame& frame) { return std::string(frame.data(), frame.size()); }

const char* const kTexts[] = {
    "",
    "Итого",
    "Товар тест\r\n1х2.34\r\n567.89",
    "Сок\nКоличество: 2 шт.\n240.00",
    "\r\n\r\nabc",
    "Шоколад молочный с орехом и изюмом",
    "\n\nСпасибо\n\n\nза покупку!\n",
    "A\nB\nC\nD\nE",
    "a\tb\x01" "c\rdddddddddddddddddddddddddd\n12345678901234567890123\nxyz",
};

TEST(RowsReader, KeepsWhatLaysOutAsTheWholeText) {
  for (const std::string text : kTexts) {
    RowsReader whole;
    whole.Add(text);
    EXPECT_EQ(Shown(whole.Lay()), Shown(LayOutText(text.c_str()))) << text;
    EXPECT_EQ(Shown(LayOutText(whole.Kept().c_str())), Shown(LayOutText(text.c_str()))) << text;
    EXPECT_LE(whole.Kept().size(), 3 * (driver::kRowWidth + 1)) << text;
    // Cut anywhere, the pieces give the same rows.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      RowsReader pieces;
      pieces.Add(std::string_view(text).substr(0, cut));
      pieces.Add(std::string_view(text).substr(cut));
      EXPECT_EQ(pieces.Kept(), whole.Kept()) << text << " cut at " << cut;
    }
  }
}

TEST(RowsReader, IsCompleteOnceALineEndFollowsTheThirdLine) {
  RowsReader rows;
  rows.Add("one\n\ntwo\r\nthree");
  EXPECT_FALSE(rows.Complete());
  rows.Add("\r");
  EXPECT_TRUE(rows.Complete());
  rows.Add("four\nfive");
  EXPECT_EQ(rows.Kept(), "one\ntwo\nthree\n");
}

}  // namespace
