#include "sim/display-sim/line_framing.h"

#include <gtest/gtest.h>

namespace display_sim {
namespace {

const std::string kText = ".....Товар тест.....1х2.34........567.89";

TEST(LineFraming, EqualFramingsPassBytesUnchanged) {
  EXPECT_EQ(ReceiveWithFraming(kText, {4800, 1}, {4800, 1}), kText);
}

// A UART samples mid-bit, so it tolerates a few per cent of clock error either way,
// and no more: the model must too.
TEST(LineFraming, SmallSpeedErrorIsToleratedLargeOneIsNot) {
  EXPECT_EQ(ReceiveWithFraming(kText, {4950, 1}, {4800, 1}), kText);
  EXPECT_EQ(ReceiveWithFraming(kText, {4660, 1}, {4800, 1}), kText);
  EXPECT_EQ(ReceiveWithFraming(kText, {4800, 2}, {4750, 1}), kText);
  EXPECT_NE(ReceiveWithFraming(kText, {5400, 1}, {4800, 1}), kText);
}

// Worked by hand: at half the display's speed every sent bit lasts two display bits.
// 0xFF: the start bit covers the display's start bit and its data bit 0, so 0xFE arrives.
// 0x00: nine low bits read as 0x00 with a low stop bit; the byte is still taken.
TEST(LineFraming, HalfSpeedSenderByHand) {
  EXPECT_EQ(ReceiveWithFraming("\xFF", {2400, 1}, {4800, 1}), "\xFE");
  EXPECT_EQ(ReceiveWithFraming(std::string("\0\0", 2), {2400, 1}, {4800, 1}), std::string("\0\0", 2));
}

TEST(LineFraming, WrongSpeedChangesTheByteCount) {
  // Twice as fast: a display byte spans about two sent bytes; half as fast: the reverse.
  const std::string faster = ReceiveWithFraming(kText, {9600, 1}, {4800, 1});
  const std::string slower = ReceiveWithFraming(kText, {2400, 1}, {4800, 1});
  EXPECT_LT(faster.size(), kText.size() * 3 / 4);
  EXPECT_GE(slower.size(), kText.size());
  EXPECT_NE(slower.substr(0, kText.size()), kText);
}

TEST(LineFraming, OtherStopBitsAtTheSameSpeedAreNotSilentlyFine) {
  const std::string got = ReceiveWithFraming(kText, {4800, 2}, {4800, 1});
  EXPECT_EQ(got.size(), kText.size());
  EXPECT_NE(got, kText);
}

TEST(LineFraming, DescribeNamesSpeedAndStopBits) {
  EXPECT_EQ(Describe({4800, 1}), "4800 bit/s, 1 stop bit");
  EXPECT_EQ(Describe({115200, 2}), "115200 bit/s, 2 stop bits");
}

}  // namespace
}  // namespace display_sim
