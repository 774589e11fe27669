// displayctl's tables: columns aligned by characters, so that Cyrillic cells (two bytes a
// letter in UTF-8) line up with Latin ones; converters listed in the order of their MACs.
#include <gtest/gtest.h>

#include "admin/core/discovery/found_devices.h"
#include "cli/converter_search.h"
#include "cli/text_columns.h"

namespace {

using cli::AlignColumns;

TEST(AlignColumns, CyrillicAndLatinCellsLineUp) {
  const std::string table = AlignColumns({{"ИНДЕКС", "НОМЕР", "ПОДКЛЮЧЕНИЕ"}, {"0", "12345678", "serial"}, {"1", "да", "tcp"}});
  EXPECT_EQ(table,
            "ИНДЕКС НОМЕР    ПОДКЛЮЧЕНИЕ\n"
            "0      12345678 serial\n"
            "1      да       tcp\n");
}

TEST(AlignColumns, MinimumWidthsIndentGapsAndRaggedRows) {
  const std::string table =
      AlignColumns({{"a", "b", "c"}, {"long cell", "x"}, {"only"}, {"", "after an empty cell"}}, {"  ", 2, {4, 3}});
  EXPECT_EQ(table,
            "  a          b    c\n"
            "  long cell  x\n"
            "  only\n"
            "             after an empty cell\n");
  // No line ends in blanks, even when its last cell is empty.
  EXPECT_EQ(AlignColumns({{"a", ""}, {"bbb", "c"}}), "a\nbbb c\n");
}

TEST(AlignColumns, TheLastCellGoesOnInItsColumnWithinTheLineWidth) {
  const std::string table = AlignColumns({{"--a", "один два три четыре пять"}, {"--long", "x"}, {"", "остаток"}},
                                         {"  ", 2, {}, 20});
  EXPECT_EQ(table,
            "  --a     один два\n"
            "          три четыре\n"  // twenty characters: the line is full
            "          пять\n"
            "  --long  x\n"
            "          остаток\n");
  // A word longer than the room keeps a line of its own; blanks between words become one.
  EXPECT_EQ(cli::WrapWords("ab  cdefghij k", 4), (std::vector<std::string>{"ab", "cdefghij", "k"}));
  EXPECT_EQ(cli::WrapWords("", 4), std::vector<std::string>{""});
}

admin::discovery::FoundDevice Row(const std::string& mac, const std::string& address, uint32_t speed, uint8_t lineControl) {
  return {mac, address, "255.255.255.0", speed << 8 | lineControl};
}

TEST(DeviceTable, ConvertersComeInTheOrderOfTheirMacsWithTheirSerialLines) {
  // In the order the answers came: not the order of the addresses. 0x03 is 8 data bits,
  // no parity, one stop bit.
  const std::vector<admin::discovery::FoundDevice> rows = {
      Row("0A 00 00 00 00 01 ", "10.0.0.3", 9600, 0x03),
      Row("02 00 00 00 00 FF ", "10.0.0.2", 115200, 0x03),
      Row("02 00 00 00 00 0B ", "192.168.100.200", 4800, 0x03),
  };
  EXPECT_EQ(cli::DeviceTable(rows),
            "MAC                IP address       Mask             Speed   Framing\n"
            "02 00 00 00 00 0B  192.168.100.200  255.255.255.0    4800    8N1\n"
            "02 00 00 00 00 FF  10.0.0.2         255.255.255.0    115200  8N1\n"
            "0A 00 00 00 00 01  10.0.0.3         255.255.255.0    9600    8N1\n");
}

TEST(CharacterCount, CountsCharactersNotBytes) {
  EXPECT_EQ(cli::CharacterCount(""), 0u);
  EXPECT_EQ(cli::CharacterCount("abc"), 3u);
  EXPECT_EQ(cli::CharacterCount("Товар"), 5u);
  EXPECT_EQ(cli::PadRight("да", 4), "да  ");
  EXPECT_EQ(cli::PadRight("дальше", 4), "дальше");
}

}  // namespace
