// How often a display writes its serial device's settings to open it: once, the whole line
// (the speed, 8 data bits, no parity, one stop bit, reads that return at once) in a single
// tcsetattr, however the display was opened. On a USB serial adapter each such write is a
// control transfer of milliseconds that may glitch the line.
#include <termios.h>

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "platform/serial.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

using driver::core::CDisplayTable;
using driver::core::kDone;
using testing_support::PseudoTerminal;
using settings_ini::LinkKind;

namespace {

// On Linux the timeouts stay in the process: the line is the one write.
constexpr uint64_t kWritesPerOpen = 1;

struct OpenCase {
  const char* what;
  bool keepConnection;
  bool fromSettingsFile;  // a reload (LoadFrom) instead of Add
  int texts;
  int opens;  // of the device, in all
};

class LineSettings : public ::testing::TestWithParam<OpenCase> {};

TEST_P(LineSettings, AreWrittenOncePerOpen) {
  const OpenCase& c = GetParam();
  PseudoTerminal pty;
  testing_support::TempDir dir;
  CDisplayTable table;
  const uint64_t before = platform::SerialSettingsWrites();
  if (c.fromSettingsFile) {
    testing_support::WriteFile(dir.File("settings.ini"),
                               "[VORLANCD0]\nfNum=5\nfType=0\nfIsComPort=1\nfComPortName=" + pty.SlavePath() +
                                   "\nfComBaudRate=19200\nfLeaveConnect=" + (c.keepConnection ? "1" : "0") + "\n");
    ASSERT_TRUE(table.LoadFrom(dir.File("settings.ini")));
  } else {
    ASSERT_EQ(table.Add(pty.SlavePath().c_str(), 19200, 0, settings_ini::LinkKind::Serial, "5", c.keepConnection), kDone);
  }
  for (int i = 0; i < c.texts; ++i) {
    ASSERT_EQ(table.Send("5", "x"), kDone);
    ASSERT_EQ(pty.Read(40).size(), 40u);
  }
  EXPECT_EQ(platform::SerialSettingsWrites() - before, kWritesPerOpen * static_cast<uint64_t>(c.opens));
  // The one write carried the whole line.
  const termios line = pty.LineSettings();
  EXPECT_EQ(cfgetospeed(&line), speed_t(B19200));
  EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(line.c_cflag & PARENB, 0u) << "no parity";
  EXPECT_EQ(line.c_cflag & CSTOPB, 0u) << "one stop bit";
  EXPECT_EQ(line.c_cflag & CRTSCTS, 0u) << "no handshake";
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u) << "no XON/XOFF";
}

INSTANTIATE_TEST_SUITE_P(
    SerialDisplay, LineSettings,
    ::testing::Values(OpenCase{"opened for each text", false, false, 3, 4},
                      OpenCase{"kept open", true, false, 3, 1},
                      OpenCase{"read from settings.ini, opened for each text", false, true, 2, 3},
                      OpenCase{"read from settings.ini, kept open", true, true, 2, 1}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST(SerialDisplay, ADeviceThatRefusesTheLineIsLeftFreeAfterOneWrite) {
  // A speed no line has: the one write is refused, the open fails and the device is free.
  PseudoTerminal pty;
  CDisplayTable table;
  const uint64_t before = platform::SerialSettingsWrites();
  EXPECT_EQ(table.Add(pty.SlavePath().c_str(), -5, 0, settings_ini::LinkKind::Serial, "5", true), driver::core::kPortFailed);
  EXPECT_LE(platform::SerialSettingsWrites() - before, kWritesPerOpen);
  EXPECT_NE(table.LastFailure("5"), "");
  EXPECT_NE(platform::SerialDevice::Open(pty.SlavePath()), nullptr) << "free again";
}

}  // namespace
