// The driver's exports drive display-sim, on a pseudo-terminal and over TCP, and the
// rows display-sim logs are the rows the till meant.
#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/driver_module.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::DisplaySimProcess;
using testing_support::DriverModule;
using testing_support::LoggedFrame;
using testing_support::TempDir;

std::string Spaces(size_t n) { return std::string(n, ' '); }

struct Example {
  const char* what;
  std::string text;  // UTF-8, as a 1C script would have it
  std::string row1;  // UTF-8, as the glass shows it
  std::string row2;
};

// The worked examples of the two-row layout, plus a control byte that is shown as a character.
const Example kExamples[] = {
    {"goods, quantity and price, sum", "Товар тест\r\n1х2.34\r\n567.89", "     Товар тест     ",
     "1х2.34        567.89"},
    {"time test", "ВРЕМЯ: 12:34:56\rДАТА: 15.12.2026", "  ВРЕМЯ: 12:34:56   ", "  ДАТА: 15.12.2026  "},
    {"empty text", "", Spaces(20), Spaces(20)},
    {"leading line ends", "\r\n\r\nabc", Spaces(8) + "abc" + Spaces(9), Spaces(20)},
    {"a tab is a character", "a\tб", Spaces(8) + "a␉б" + Spaces(9), Spaces(20)},
};

enum class Transport { Pty, Tcp };

class DriverToDisplay : public ::testing::TestWithParam<Transport> {
 protected:
  // Adds display `number` on display-sim and answers aso1's result.
  int32_t AddDisplay(DisplaySimProcess& sim, const char* number, int32_t baud = 9600) {
    if (GetParam() == Transport::Pty) return driver.aso1(link.c_str(), baud, 0, 0, number, 0);
    return driver.aso1("127.0.0.1", sim.Port(), 0, 1, number, 0);
  }
  std::vector<std::string> SimArgs() const {
    if (GetParam() == Transport::Pty) return {"--pty", link, "--baud", "9600"};
    return {"--tcp", "0"};
  }

  TempDir dir;
  std::string link = dir.File("display");
  DriverModule driver;
};

TEST_P(DriverToDisplay, WorkedExamplesReachTheGlass) {
  DisplaySimProcess sim(SimArgs(), dir.Path());
  ASSERT_TRUE(sim.Started());
  ASSERT_EQ(AddDisplay(sim, "5"), 0);
  size_t n = 0;
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.what);
    ASSERT_EQ(driver.gw1(5, platform::ansi::FromUtf8(e.text).c_str()), 0);
    // Each text on its own frame: wait for it before the next one.
    std::vector<LoggedFrame> frames = sim.WaitForFrames(++n);
    ASSERT_EQ(frames.size(), n);
    EXPECT_TRUE(frames.back().complete);
    EXPECT_EQ(frames.back().row1, e.row1);
    EXPECT_EQ(frames.back().row2, e.row2);
    EXPECT_EQ(frames.back().note, "");
  }
  EXPECT_EQ(driver.gw1(7, "no such display"), 8);
}

INSTANTIATE_TEST_SUITE_P(Transports, DriverToDisplay, ::testing::Values(Transport::Pty, Transport::Tcp),
                         [](const auto& info) { return info.param == Transport::Pty ? "Pty" : "Tcp"; });

// A display configured at the wrong speed shows garbage and the log says why.
TEST(DriverToDisplayLine, WrongSpeedIsVisible) {
  TempDir dir;
  DriverModule driver;
  DisplaySimProcess sim({"--pty", dir.File("display"), "--baud", "4800"}, dir.Path());
  ASSERT_TRUE(sim.Started());
  ASSERT_EQ(driver.aso1(dir.File("display").c_str(), 9600, 0, 0, "5", 0), 0);
  ASSERT_EQ(driver.gw1(5, platform::ansi::FromUtf8("Товар тест\r\n1х2.34\r\n567.89").c_str()), 0);
  std::vector<LoggedFrame> frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].row1, "     Товар тест     ");
  EXPECT_NE(frames[0].note.find("line mismatch: the sender uses 9600 bit/s"), std::string::npos) << frames[0].note;
  EXPECT_NE(frames[0].note.find("the display reads 4800 bit/s"), std::string::npos) << frames[0].note;
}

}  // namespace
