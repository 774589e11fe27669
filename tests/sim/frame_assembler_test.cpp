#include "sim/display-sim/frame_assembler.h"

#include <gtest/gtest.h>

namespace display_sim {
namespace {

using std::chrono::milliseconds;

const std::string kFirst(40, 'a');
const std::string kSecond = std::string(20, 'b') + std::string(20, 'c');

TEST(IdleGap, ThreeCharacterTimesWithAFloor) {
  EXPECT_EQ(IdleGap(1200), std::chrono::microseconds(25000));  // 3 x 10 bits at 1200 bit/s
  EXPECT_EQ(IdleGap(4800), std::chrono::microseconds(20000));  // 6.25 ms is below the floor
  EXPECT_EQ(IdleGap(115200), std::chrono::microseconds(20000));
}

class FrameAssemblerTest : public ::testing::Test {
 protected:
  FrameAssembler frames{milliseconds(20)};
  Instant t0 = Instant{} + std::chrono::hours(1);
};

TEST_F(FrameAssemblerTest, PiecesWithinTheGapMakeOneFrame) {
  EXPECT_TRUE(frames.Receive(kSecond.substr(0, 7), t0).empty());
  EXPECT_TRUE(frames.Receive(kSecond.substr(7, 20), t0 + milliseconds(15)).empty());
  auto got = frames.Receive(kSecond.substr(27), t0 + milliseconds(30));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, kSecond);
  EXPECT_FALSE(frames.Deadline());
}

TEST_F(FrameAssemblerTest, BackToBackTextsSplitEveryFortyBytes) {
  auto got = frames.Receive(kFirst + kSecond + "x", t0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, kFirst);
  EXPECT_EQ(got[1].bytes, kSecond);
  ASSERT_TRUE(frames.Deadline());
}

// The reason for the rule: a lost byte spoils one text, not every later one.
TEST_F(FrameAssemblerTest, AnIdleGapRealignsAfterALostByte) {
  EXPECT_TRUE(frames.Receive(kFirst.substr(1), t0).empty());
  EXPECT_FALSE(frames.Expire(t0 + milliseconds(20)));  // not more than the gap yet
  auto got = frames.Receive(kSecond, t0 + milliseconds(21));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].Complete());
  EXPECT_EQ(got[0].bytes, kFirst.substr(1));
  EXPECT_EQ(got[0].when, t0);
  EXPECT_EQ(got[1].bytes, kSecond);
}

TEST_F(FrameAssemblerTest, ExpireHandsOverTheCutFrameOnce) {
  frames.Receive("abc", t0);
  ASSERT_TRUE(frames.Deadline());
  EXPECT_GT(*frames.Deadline(), t0 + milliseconds(20));
  auto cut = frames.Expire(*frames.Deadline());
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->bytes, "abc");
  EXPECT_FALSE(frames.Expire(t0 + milliseconds(100)));
  EXPECT_FALSE(frames.Deadline());
}

}  // namespace
}  // namespace display_sim
