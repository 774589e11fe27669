// Displays on pseudo-terminals: the driver opens the slave end like a serial port,
// the test reads what a display would receive on the master end.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "platform/ansi.h"
#include "platform/serial.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

using driver::core::CDisplayTable;
using testing_support::PseudoTerminal;
using settings_ini::LinkKind;

namespace {
// The display takes one byte per character, while a Cyrillic letter is two bytes in UTF-8.
// Converting both the text and the expected rows makes 20 characters count as 20 bytes.
std::string Ansi(const std::string& utf8) { return platform::ansi::FromUtf8(utf8); }
std::string Spaces(size_t n) { return std::string(n, ' '); }
}  // namespace

// The rows are written out in full with their padding, so a case checks where the text stands and
// not only what it says.
struct LayoutCase {
  const char* what;
  std::string text;  // UTF-8
  std::string row1;  // UTF-8, 20 characters
  std::string row2;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// With keepConnection false, Add opens the device once as a test and closes it, and Send opens it
// again for the text. Reading from the start of the stream also shows that the test open wrote
// nothing.
TEST_P(Layout, ShowsTheTwoRows) {
  const LayoutCase& c = GetParam();
  PseudoTerminal pty;
  CDisplayTable table;
  ASSERT_EQ(table.Add(pty.SlavePath().c_str(), 4800, 0, settings_ini::LinkKind::Serial, "5", false), driver::core::kDone);
  ASSERT_EQ(table.Send("5", Ansi(c.text).c_str()), driver::core::kDone);
  std::string expected = Ansi(c.row1) + Ansi(c.row2);
  // Checks the case and not the driver: a row typed one space short stops here instead of looking
  // like a layout error.
  ASSERT_EQ(expected.size(), 40u) << "a broken case";
  EXPECT_EQ(pty.Read(40), expected);
  EXPECT_EQ(pty.Drain(50), "") << "exactly 40 bytes, nothing else";
}

// Centring puts half of the free space, rounded down, on the left: "abc" leaves 17, so 8 before
// and 9 after, and 19 characters leave 1, so none before. With three lines, the second goes to the
// left edge of row 2 and the third to the right edge, if a space fits between them: 12 + 1 + 7 =
// 20 fits, 10 + 1 + 10 = 21 does not, and then the second is centred alone. Tests are named by
// position in this list, so inserting a case renames those after it.
INSTANTIATE_TEST_SUITE_P(
    DisplayText, Layout,
    ::testing::Values(
        LayoutCase{"goods, quantity and price, sum", "Товар тест\r\n1х2.34\r\n567.89", "     Товар тест     ",
                   "1х2.34        567.89"},
        LayoutCase{"time and date", "ВРЕМЯ: 12:34:56\rДАТА: 15.12.2026", "  ВРЕМЯ: 12:34:56   ",
                   "  ДАТА: 15.12.2026  "},
        LayoutCase{"empty text", "", Spaces(20), Spaces(20)},
        LayoutCase{"leading empty lines", "\r\n\r\nabc", Spaces(8) + "abc" + Spaces(9), Spaces(20)},
        LayoutCase{"a long line is cut, not wrapped", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST", Spaces(20)},
        LayoutCase{"18 characters get a space each side", "123456789012345678", " 123456789012345678 ", Spaces(20)},
        LayoutCase{"19 characters are not shifted", "1234567890123456789", "1234567890123456789 ", Spaces(20)},
        LayoutCase{"the fourth line is dropped", "a\nb\nc\nd", Spaces(9) + "a" + Spaces(10), "b" + Spaces(18) + "c"},
        LayoutCase{"12 and 7 share row 2 with one space", "x\nAAAAAAAAAAAA\nBBBBBBB", Spaces(9) + "x" + Spaces(10),
                   "AAAAAAAAAAAA BBBBBBB"},
        LayoutCase{"10 and 10 do not fit: row 2 centred", "x\nAAAAAAAAAA\nBBBBBBBBBB", Spaces(9) + "x" + Spaces(10),
                   Spaces(5) + "AAAAAAAAAA" + Spaces(5)},
        LayoutCase{"a trailing line end changes nothing", "Товар тест\r\n1х2.34\r\n567.89\r\n", "     Товар тест     ",
                   "1х2.34        567.89"},
        LayoutCase{"a tab is a character", "a\tb", Spaces(8) + "a\tb" + Spaces(9), Spaces(20)},
        LayoutCase{"empty lines between make no empty rows", "one\n\n\r\ntwo", Spaces(8) + "one" + Spaces(9),
                   Spaces(8) + "two" + Spaces(9)},
        LayoutCase{"a long second line is cut, and the third dropped", "x\nABCDEFGHIJKLMNOPQRSTUVW\nz",
                   Spaces(9) + "x" + Spaces(10), "ABCDEFGHIJKLMNOPQRST"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SerialDisplay, LineIsSetToTheConfiguredSpeedWithOneStopBit) {
  for (int32_t baud : {4800, 9600, 19200}) {
    // A new terminal for each speed, so a setting left over from the previous round cannot pass
    // for this one.
    PseudoTerminal pty;
    CDisplayTable table;
    ASSERT_EQ(table.Add(pty.SlavePath().c_str(), baud, 0, settings_ini::LinkKind::Serial, "1", true), driver::core::kDone);
    ASSERT_EQ(table.Send("1", "x"), driver::core::kDone);
    termios seen = pty.LineSettings();
    // termios speeds are codes, not numbers of bits per second, so the rate has to be mapped to
    // its constant.
    speed_t expected = baud == 4800 ? B4800 : baud == 9600 ? B9600 : B19200;
    EXPECT_EQ(cfgetospeed(&seen), expected) << baud;
    EXPECT_EQ(seen.c_cflag & CSTOPB, 0u) << "one stop bit";
    EXPECT_EQ(seen.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(seen.c_cflag & CRTSCTS, 0u) << "no flow control";
  }
}

// A second open serves as the witness: it succeeds only while the table does not hold the device.
TEST(SerialDisplay, WithoutKeepConnectionThePortIsFreeBetweenTexts) {
  PseudoTerminal pty;
  CDisplayTable table;
  ASSERT_EQ(table.Add(pty.SlavePath().c_str(), 4800, 0, settings_ini::LinkKind::Serial, "1", false), driver::core::kDone);
  // The opened device is compared and not stored, because the next Send needs the same path and
  // would find it busy.
  EXPECT_NE(platform::SerialDevice::Open(pty.SlavePath()), nullptr) << "closed again after the test open";
  ASSERT_EQ(table.Send("1", "x"), driver::core::kDone);
  EXPECT_NE(platform::SerialDevice::Open(pty.SlavePath()), nullptr) << "closed again after the text";
}

// The second table's entry outlives its failed Add. That is why its Send can succeed after
// CloseAll without another Add.
TEST(SerialDisplay, AKeptDeviceIsRefusedToASecondTable) {
  PseudoTerminal pty;
  CDisplayTable first, second;
  ASSERT_EQ(first.Add(pty.SlavePath().c_str(), 4800, 0, settings_ini::LinkKind::Serial, "1", true), driver::core::kDone);
  EXPECT_EQ(second.Add(pty.SlavePath().c_str(), 4800, 0, settings_ini::LinkKind::Serial, "1", true), driver::core::kPortFailed);
  EXPECT_EQ(second.Send("1", "x"), driver::core::kPortFailed);
  EXPECT_EQ(second.LastFailure("1"), "Device or resource busy");
  EXPECT_EQ(first.LastFailure("1"), "");
  first.CloseAll();
  EXPECT_EQ(second.Send("1", "x"), driver::core::kDone) << "free once the first table lets go";
  EXPECT_EQ(second.LastFailure("1"), "") << "a text that went out leaves no reason behind";
}

TEST(SerialDisplay, AFileIsNoDeviceAndStaysFree) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("plain"), "");
  CDisplayTable table;
  EXPECT_EQ(table.Add(dir.File("plain").c_str(), 4800, 0, settings_ini::LinkKind::Serial, "1", true), driver::core::kPortFailed);
  EXPECT_EQ(table.Send("1", "x"), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("1"), "Inappropriate ioctl for device");
  // LOCK_NB makes flock fail at once if another open descriptor still holds a lock on the file, so
  // 0 shows that the refused open left no lock behind.
  int fd = open(dir.File("plain").c_str(), O_RDONLY);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
  EXPECT_EQ(testing_support::ReadFile(dir.File("plain")), "") << "nothing was written into it";
}

// The failed Add leaves an entry, and each Send tries the open anew, so the same answer and reason
// must come back however often it is asked.
TEST(SerialDisplay, AMissingDeviceAnswersOneEveryTime) {
  testing_support::TempDir dir;
  CDisplayTable table;
  EXPECT_EQ(table.Add(dir.File("ttyGone").c_str(), 4800, 0, settings_ini::LinkKind::Serial, "3", false), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("3"), "No such file or directory");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table.Send("3", "x"), driver::core::kPortFailed);
    EXPECT_EQ(table.LastFailure("3"), "No such file or directory");
  }
  EXPECT_EQ(table.LastFailure("4"), "") << "no display, no reason";
  EXPECT_FALSE(std::filesystem::exists(dir.File("ttyGone"))) << "opening never creates a file";
}

// The display is configured with a symbolic link, because a new pseudo-terminal may get another
// path. Pointing the link at a second terminal plays the part of plugging the device back in.
TEST(SerialDisplay, UnpluggedKeptDeviceLosesOneTextThenFailsUntilItIsBack) {
  testing_support::TempDir dir;
  const std::string link = dir.File("display");
  auto first = std::make_unique<PseudoTerminal>();
  std::filesystem::create_symlink(first->SlavePath(), link);
  CDisplayTable table;
  ASSERT_EQ(table.Add(link.c_str(), 9600, 0, settings_ini::LinkKind::Serial, "5", true), driver::core::kDone);
  ASSERT_EQ(table.Send("5", "before"), driver::core::kDone);
  EXPECT_EQ(first->Read(40).size(), 40u);

  first->CloseMaster();  // the cable is pulled
  // This text is written to the descriptor kept since Add, so the write fails. The failure closes
  // the port, and the next text has to open the path again, which is why its reason differs.
  EXPECT_EQ(table.Send("5", "lost"), driver::core::kPortFailed) << "a text that never went out is not reported as sent";
  EXPECT_EQ(table.LastFailure("5"), "Input/output error") << "the write's reason";
  EXPECT_EQ(table.Send("5", "x"), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("5"), "No such file or directory") << "the device is gone: the open's reason";
  EXPECT_EQ(table.Send("5", "x"), driver::core::kPortFailed);

  PseudoTerminal second;  // a device is back under the same name
  // The old link must go first: create_symlink does not replace an existing name.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(second.SlavePath(), link);
  ASSERT_EQ(table.Send("5", "back"), driver::core::kDone);
  // "back" leaves 16 free columns, 8 on each side; the 20 spaces of the empty second row make the
  // trailing run 28.
  EXPECT_EQ(second.Read(40), std::string(8, ' ') + "back" + std::string(28, ' '));
}

// A display that reads nothing: the line fills up, and a write waits for its bound (the line
// time of 40 bytes at no less than 1200 bit/s, and one second more). The text that does not
// go out whole answers 1 and closes the port, so the next text starts a whole frame.
TEST(SerialDisplay, AStalledDisplayNeverHangsTheCaller) {
  using Clock = std::chrono::steady_clock;
  // A byte takes 10 bits on the line with its start and stop bits, so 40 bytes are 400 bits. At
  // 115200 that is about 3.5 ms, giving 1004 ms with the extra second. A speed of 1 is counted as
  // 1200, which is 333.3 ms and gives 1334 ms.
  struct Case {
    int32_t baud;
    Clock::duration bound;
  } cases[] = {{115200, std::chrono::milliseconds(1004)}, {1, std::chrono::milliseconds(1334)}};
  for (const Case& c : cases) {
    PseudoTerminal pty;
    CDisplayTable table;
    ASSERT_EQ(table.Add(pty.SlavePath().c_str(), c.baud, 0, settings_ini::LinkKind::Serial, "1", true), driver::core::kDone) << c.baud;
    Clock::duration slow{};
    int32_t r = driver::core::kDone;
    // Texts go out until one fails. Each round overwrites slow, so after the loop it holds the
    // time of the failed text alone. The 10 s limit ends the loop if the line never fills.
    for (const auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(10) && r == driver::core::kDone;) {
      auto t0 = Clock::now();
      r = table.Send("1", "0123456789012345678901234567890123456789");
      slow = Clock::now() - t0;
    }
    ASSERT_EQ(r, driver::core::kPortFailed) << c.baud << ": the line never filled up";
    EXPECT_EQ(table.LastFailure("1"), "Connection timed out") << c.baud;
    // The margins allow for timer rounding and a busy machine: at 115200 the failed text may take
    // from 904 ms to just under 1704 ms.
    EXPECT_GE(slow, c.bound - std::chrono::milliseconds(100)) << c.baud;
    EXPECT_LT(slow, c.bound + std::chrono::milliseconds(700)) << c.baud << ": the write must end within its bound";
    // The display was added to keep its port, so a free device here means that the failed text
    // closed it.
    EXPECT_NE(platform::SerialDevice::Open(pty.SlavePath()), nullptr) << c.baud << ": the port was closed";
  }
}

// A line setting that the device refuses closes the port inside Connect: the display did not
// open, and a text for it goes nowhere, so both answer 1. The entry stays in the table.
TEST(SerialDisplay, ARefusedLineSettingIsAPortThatDidNotOpen) {
  // Zero and negative speeds are refused, whereas the speed 1 in the test above opens.
  for (int32_t baud : {0, -9600}) {
    PseudoTerminal pty;
    CDisplayTable table;
    EXPECT_EQ(table.Add(pty.SlavePath().c_str(), baud, 0, settings_ini::LinkKind::Serial, "1", true), driver::core::kPortFailed) << baud;
    EXPECT_EQ(table.LastFailure("1"), "Invalid argument") << baud;
    EXPECT_EQ(table.Count(), 1u) << baud;
    EXPECT_EQ(table.Send("1", "x"), driver::core::kPortFailed) << baud;
    // Neither the test open nor the text may have put a byte on the line before the setting was
    // refused.
    EXPECT_EQ(pty.Drain(50), "") << baud;
    EXPECT_NE(platform::SerialDevice::Open(pty.SlavePath()), nullptr) << baud << ": the device is free";
  }
}
