// The serial ports the system knows: real devices only, as paths, in the port list's order.
#include "platform/serial_ports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/support/pseudo_terminal.h"

namespace {

TEST(SerialPortNames, SortedAsTextIgnoringCase) {
  struct Case {
    std::vector<std::string> names, sorted;
  } cases[] = {
      {{"COM2", "com3", "COM10", "COM1"}, {"COM1", "COM10", "COM2", "com3"}},
      {{"\\\\.\\COM2", "\\\\.\\COM10", "\\\\.\\COM5"}, {"\\\\.\\COM10", "\\\\.\\COM2", "\\\\.\\COM5"}},
      {{"/dev/ttyUSB0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyacm0"},
       {"/dev/ttyacm0", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyUSB0"}},
      // Equal but for case: the order they came in.
      {{"com1", "COM1", "Com1"}, {"com1", "COM1", "Com1"}},
      {{}, {}},
  };
  for (auto& c : cases) {
    platform::SortPortNames(c.names);
    EXPECT_EQ(c.names, c.sorted);
  }
}

TEST(SerialPortNames, OnlyDevicesWithHardwareBehindThem) {
  testing_support::PseudoTerminal terminal;  // a terminal, but no serial port
  const auto names = platform::SerialPortNames();
  ASSERT_TRUE(names.has_value()) << "the system's list of terminals is readable here";
  auto sorted = *names;
  platform::SortPortNames(sorted);
  EXPECT_EQ(sorted, *names);
  for (const std::string& name : *names) {
    struct stat st {};
    EXPECT_EQ(name.rfind("/dev/", 0), 0u) << name;
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
  }
  EXPECT_EQ(std::find(names->begin(), names->end(), terminal.SlavePath()), names->end());
  for (const char* notAPort : {"/dev/tty", "/dev/console", "/dev/ptmx", "/dev/tty0"})
    EXPECT_EQ(std::find(names->begin(), names->end(), notAPort), names->end()) << notAPort;
}

}  // namespace
