#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "sim/display-sim/event_log.h"
#include "sim/display-sim/screen.h"

namespace display_sim {
namespace {

TEST(Screen, RowsDecodeFromTheAnsiCodePage) {
  Screen screen;
  EXPECT_EQ(screen.RowText(0), std::string(20, ' '));
  screen.Show(platform::ansi::FromUtf8("  ВРЕМЯ: 12:34:56     ДАТА: 15.12.2025  "));
  EXPECT_EQ(screen.RowText(0), "  ВРЕМЯ: 12:34:56   ");
  EXPECT_EQ(screen.RowText(1), "  ДАТА: 15.12.2025  ");
}

// Whatever a till sends, a cell is one visible character: nothing that steers a terminal
// or splits a log line.
TEST(Screen, ControlBytesBecomeVisibleSymbols) {
  struct Case {
    char byte;
    const char* shown;
  } cases[] = {{'\t', "␉"}, {'\x1B', "␛"}, {'\0', "␀"}, {'\r', "␍"}, {'\n', "␊"}, {'\x7F', "␡"}, {'A', "A"}};
  for (const auto& c : cases) EXPECT_EQ(CellText(c.byte), c.shown) << int(c.byte);
  for (int b = 0; b < 256; ++b) {
    const std::string text = CellText(static_cast<char>(b));
    ASSERT_FALSE(text.empty()) << b;
    for (char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << b;
    // No C1 control (U+0080 to U+009F) either.
    EXPECT_FALSE(text.size() == 2 && text[0] == '\xC2' && static_cast<unsigned char>(text[1]) < 0xA0) << b;
  }
}

TEST(Screen, AShortFrameLeavesTheRestOfTheGlass) {
  Screen screen;
  screen.Show(std::string(40, 'x'));
  screen.Show("ab");
  EXPECT_EQ(screen.RowText(0), "ab" + std::string(18, 'x'));
  EXPECT_EQ(screen.RowText(1), std::string(20, 'x'));
}

TEST(EventLog, FrameLinesHoldBothRowsBetweenBars) {
  DisplayEvent frame;
  frame.kind = DisplayEvent::Kind::Frame;
  frame.rows[0] = ".....Товар тест.....";
  frame.rows[1] = "1х2.34........567.89";
  frame.bytes = 40;
  EXPECT_EQ(FormatLogLine(frame, "2024-05-06 12:34:56.789"),
            "2024-05-06 12:34:56.789 frame |.....Товар тест.....|1х2.34........567.89|\n");
  frame.kind = DisplayEvent::Kind::PartialFrame;
  frame.bytes = 39;
  frame.note = "line mismatch";
  EXPECT_EQ(FormatLogLine(frame, "T"), "T partial 39/40 |.....Товар тест.....|1х2.34........567.89| line mismatch\n");
  DisplayEvent note;
  note.note = "loader started";
  EXPECT_EQ(FormatLogLine(note, "T"), "T loader started\n");
}

TEST(EventLog, TimestampHasMilliseconds) {
  const std::string stamp = LogTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(1234567)));
  ASSERT_EQ(stamp.size(), 23u);
  EXPECT_EQ(stamp.substr(19), ".567");
}

}  // namespace
}  // namespace display_sim
