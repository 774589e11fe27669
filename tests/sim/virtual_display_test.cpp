#include "sim/display-sim/virtual_display.h"

#include <gtest/gtest.h>

#include "platform/ansi.h"

namespace display_sim {
namespace {

namespace lp = firmware::loader;
using std::chrono::milliseconds;
using Kind = DisplayEvent::Kind;

const std::string kRestart(lp::kRestartRequest.begin(), lp::kRestartRequest.end());
const LineFraming kDriver{4800, 1};
const LineFraming kLoaderLine{115200, 1};

class VirtualDisplayTest : public ::testing::Test {
 protected:
  explicit VirtualDisplayTest(DisplaySettings settings = {kDriver.baudRate, {}, {}}) : display(std::move(settings)) {}

  void Send(const std::string& bytes, milliseconds at, std::optional<LineFraming> line = kDriver) {
    display.Receive(bytes, t0 + at, line);
  }
  std::vector<DisplayEvent> Events(Kind kind) {
    std::vector<DisplayEvent> out;
    for (auto& e : display.TakeEvents())
      if (e.kind == kind) out.push_back(std::move(e));
    return out;
  }

  VirtualDisplay display;
  Instant t0 = Instant{} + std::chrono::hours(1);
};

TEST_F(VirtualDisplayTest, AFrameReachesTheGlassAndTheLogInUtf8) {
  Send(platform::ansi::FromUtf8(".....Товар тест.....1х2.34........567.89"), milliseconds(0));
  auto frames = Events(Kind::Frame);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rows[0], ".....Товар тест.....");
  EXPECT_EQ(frames[0].rows[1], "1х2.34........567.89");
  EXPECT_EQ(frames[0].note, "");
  EXPECT_EQ(display.Glass().RowText(0), ".....Товар тест.....");
}

TEST_F(VirtualDisplayTest, AShortFrameShowsWhenTheIdleGapEnds) {
  Send(std::string(40, 'a'), milliseconds(0));
  Send(std::string(39, 'b'), milliseconds(500));
  EXPECT_EQ(Events(Kind::PartialFrame).size(), 0u);
  ASSERT_TRUE(display.NextDeadline());
  EXPECT_LE(*display.NextDeadline(), t0 + milliseconds(521));
  display.Tick(*display.NextDeadline());
  auto partial = Events(Kind::PartialFrame);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(partial[0].bytes, 39u);
  // The cell the short frame did not reach keeps what it showed.
  EXPECT_EQ(partial[0].rows[1], std::string(19, 'b') + "a");
  // The next text stands where it belongs.
  Send(std::string(40, 'c'), milliseconds(600));
  EXPECT_EQ(display.Glass().RowText(0), std::string(20, 'c'));
}

TEST_F(VirtualDisplayTest, WrongSpeedShowsGarbageAndSaysSo) {
  const std::string text = std::string(20, 'A') + std::string(20, 'B');
  Send(text, milliseconds(0), LineFraming{9600, 1});
  display.Tick(t0 + milliseconds(100));
  auto events = display.TakeEvents();
  bool noted = false, shown = false;
  for (const auto& e : events) {
    if (e.kind == Kind::Note && e.note.find("9600 bit/s") != std::string::npos) noted = true;
    if (e.kind == Kind::Frame || e.kind == Kind::PartialFrame) {
      shown = true;
      EXPECT_NE(e.rows[0], std::string(20, 'A'));
      EXPECT_NE(e.note.find("line mismatch"), std::string::npos);
      EXPECT_NE(e.note.find("4800 bit/s"), std::string::npos);
    }
  }
  EXPECT_TRUE(noted);
  EXPECT_TRUE(shown);
  // Back at the right speed the text is clean again, and the log says the line matches.
  Send(text, milliseconds(200));
  auto frames = Events(Kind::Frame);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rows[0], std::string(20, 'A'));
  EXPECT_EQ(frames[0].note, "");
}

TEST_F(VirtualDisplayTest, SocketLinesAreNotChecked) {
  Send(std::string(40, 'z'), milliseconds(0), std::nullopt);
  ASSERT_EQ(Events(Kind::Frame).size(), 1u);
}

TEST_F(VirtualDisplayTest, TheFullUploadDialogue) {
  Send(kRestart, milliseconds(0));
  EXPECT_EQ(display.CurrentMode(), Mode::Loader);
  EXPECT_EQ(display.Framing(), kLoaderLine);
  EXPECT_EQ(Events(Kind::LoaderEntered).size(), 1u);
  EXPECT_EQ(Events(Kind::Frame).size(), 0u);  // the request is not shown

  Send("S", milliseconds(2100), kLoaderLine);
  EXPECT_EQ(display.TakeDueReplies(t0 + milliseconds(2100)), "VCDLDR1");
  Send("eRAeS", milliseconds(2200), kLoaderLine);
  Send(std::string("\xAA\x0F\xE0", 3), milliseconds(2300), kLoaderLine);
  Send(std::string(lp::kDataCommandHeader) + std::string(64, 'F'), milliseconds(2400), kLoaderLine);
  Send("EeX", milliseconds(2500), kLoaderLine);
  EXPECT_EQ(display.TakeDueReplies(t0 + milliseconds(2500)), "\r\r\r\r");
  EXPECT_EQ(display.CurrentMode(), Mode::Running);
  EXPECT_EQ(Events(Kind::LoaderLeft).size(), 1u);
  EXPECT_EQ(display.Flash().substr(8128), std::string(64, 'F'));
  EXPECT_EQ(display.Flash().substr(0, 8128), std::string(8128, '\xFF'));

  // Running again: texts are shown.
  Send(std::string(40, 't'), milliseconds(3000));
  EXPECT_EQ(Events(Kind::Frame).size(), 1u);
}

TEST_F(VirtualDisplayTest, NearMissesOfTheRestartRequestAreShownNotObeyed) {
  std::string oneOff = kRestart;
  oneOff[25] = 'X';
  const std::string half = kRestart.substr(0, 20) + std::string(20, ' ');
  for (const std::string& bytes : {oneOff, half}) {
    Send(bytes, milliseconds(0));
    EXPECT_EQ(display.CurrentMode(), Mode::Running);
    EXPECT_EQ(Events(Kind::Frame).size(), 1u);
  }
  // At the wrong speed the request arrives garbled and does nothing either.
  Send(kRestart, milliseconds(100), LineFraming{9600, 1});
  EXPECT_EQ(display.CurrentMode(), Mode::Running);
}

TEST_F(VirtualDisplayTest, TheLoaderListensOnlyAtItsOwnSpeed) {
  Send(kRestart, milliseconds(0));
  Send("S", milliseconds(2100), kDriver);  // the tool forgot to switch to 115200
  EXPECT_EQ(display.TakeDueReplies(t0 + milliseconds(5000)), "");
}

TEST_F(VirtualDisplayTest, BytesAfterTheRestartRequestAreLostWhileRestarting) {
  Send(kRestart + "S", milliseconds(0));
  EXPECT_EQ(display.CurrentMode(), Mode::Loader);
  EXPECT_EQ(display.TakeDueReplies(t0 + milliseconds(5000)), "");
}

TEST_F(VirtualDisplayTest, LateRepliesWaitForTheirTime) {
  VirtualDisplay late({4800, {{LoaderStep::Identify, FaultKind::Late, milliseconds(1500), 0}}, {}});
  late.Receive(kRestart, t0, kDriver);
  late.Receive("S", t0 + milliseconds(100), kLoaderLine);
  EXPECT_EQ(late.NextDeadline(), t0 + milliseconds(1600));
  EXPECT_EQ(late.TakeDueReplies(t0 + milliseconds(1599)), "");
  EXPECT_EQ(late.TakeDueReplies(t0 + milliseconds(1600)), "VCDLDR1");
  EXPECT_FALSE(late.NextDeadline());
}

TEST_F(VirtualDisplayTest, RestartFaults) {
  // Silent: the firmware does not know the request and shows it like any text.
  VirtualDisplay deaf({4800, {{LoaderStep::Restart, FaultKind::Silent, milliseconds(0), 1}}, {}});
  deaf.Receive(kRestart, t0, kDriver);
  EXPECT_EQ(deaf.CurrentMode(), Mode::Running);
  deaf.Receive(kRestart, t0 + milliseconds(100), kDriver);  // only the first time
  EXPECT_EQ(deaf.CurrentMode(), Mode::Loader);

  // Late: the loader starts only after the delay.
  VirtualDisplay slow({4800, {{LoaderStep::Restart, FaultKind::Late, milliseconds(2500), 0}}, {}});
  slow.Receive(kRestart, t0, kDriver);
  EXPECT_EQ(slow.CurrentMode(), Mode::Running);
  EXPECT_EQ(slow.NextDeadline(), t0 + milliseconds(2500));
  slow.Receive("S", t0 + milliseconds(2100), kLoaderLine);
  slow.Tick(t0 + milliseconds(2500));
  EXPECT_EQ(slow.CurrentMode(), Mode::Loader);
  EXPECT_EQ(slow.TakeDueReplies(t0 + milliseconds(9000)), "");  // "S" came too early
}

TEST(VirtualDisplayFlash, StartsErasedOrWithTheGivenContent) {
  EXPECT_EQ(VirtualDisplay({}).Flash(), std::string(lp::kFlashSize, '\xFF'));
  DisplaySettings settings;
  settings.flash = "old";
  const std::string flash = VirtualDisplay(settings).Flash();
  EXPECT_EQ(flash.size(), lp::kFlashSize);
  EXPECT_EQ(flash.substr(0, 4), "old\xFF");
  settings.flash = std::string(lp::kFlashSize + 10, 'L');
  EXPECT_EQ(VirtualDisplay(settings).Flash(), std::string(lp::kFlashSize, 'L'));
}

}  // namespace
}  // namespace display_sim
