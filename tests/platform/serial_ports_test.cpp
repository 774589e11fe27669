// The serial ports the system knows: real devices only, as paths, in the port list's order.
#include "platform/serial_ports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/serial_ports_posix.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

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

// A system laid out as the kernel and udev lay it out, under a directory of the test's own.
class FakeSystem {
 public:
  // A terminal line with a device behind it; `type` is what the serial core says of the
  // hardware (0: none answers), or empty for a line that is no serial core's (ttyUSB, ttyACM).
  void Line(const std::string& name, const std::string& type = "") {
    std::filesystem::create_directories(root_.File("sys/class/tty/" + name + "/device"));
    if (!type.empty()) testing_support::WriteFile(root_.File("sys/class/tty/" + name + "/type"), type + "\n");
  }
  // A terminal of the kernel's own: no device.
  void Terminal(const std::string& name) { std::filesystem::create_directories(root_.File("sys/class/tty/" + name)); }
  void StableName(const std::string& name, const std::string& target) {
    std::filesystem::create_directories(root_.File("dev/serial/by-id"));
    std::filesystem::create_symlink(target, root_.File("dev/serial/by-id/" + name));
  }
  std::string Root() const { return root_.Path(); }

 private:
  testing_support::TempDir root_;
};

TEST(FirstSerialPort, TheFirstPortByItsStableNameWhereItHasOne) {
  constexpr char kAdapter[] = "usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0";
  struct Case {
    const char* what;
    std::function<void(FakeSystem&)> lay;
    std::optional<std::string> first;
  } cases[] = {
      {"no serial port, only the kernel's terminals",
       [](FakeSystem& s) {
         s.Terminal("tty0");
         s.Terminal("console");
         s.Line("ttyS0", "0");
       },
       std::nullopt},
      {"a serial core's line with hardware, without a stable name", [](FakeSystem& s) { s.Line("ttyS1", "4"); },
       "/dev/ttyS1"},
      {"a USB adapter by its stable name; the serial core's lines without hardware are no ports",
       [&](FakeSystem& s) {
         s.Line("ttyUSB0");
         s.Line("ttyS0", "0");
         s.Line("ttyS1", "0");
         s.StableName(kAdapter, "../../ttyUSB0");
       },
       std::string("/dev/serial/by-id/") + kAdapter},
      {"the first in the port list's order, which is by name",
       [&](FakeSystem& s) {
         s.Line("ttyUSB0");
         s.Line("ttyS1", "4");
         s.StableName(kAdapter, "../../ttyUSB0");
       },
       "/dev/ttyS1"},
      {"the first port's own stable name, not another port's",
       [&](FakeSystem& s) {
         s.Line("ttyACM0");
         s.Line("ttyUSB3");
         s.StableName(kAdapter, "../../ttyUSB3");
         s.StableName("usb-Arduino_Uno_7543-if00", "/dev/ttyACM0");
       },
       "/dev/serial/by-id/usb-Arduino_Uno_7543-if00"},
      {"a stable name that leads elsewhere is not the port's",
       [&](FakeSystem& s) {
         s.Line("ttyUSB0");
         s.StableName(kAdapter, "../ttyUSB0");
       },
       "/dev/ttyUSB0"},
  };
  for (const auto& c : cases) {
    FakeSystem system;
    c.lay(system);
    EXPECT_EQ(platform::FirstSerialPortUnder(system.Root()), c.first) << c.what;
  }
}

TEST(FirstSerialPort, OfTheRunningSystemIsTheFirstOfItsPortList) {
  const auto names = platform::SerialPortNames();
  ASSERT_TRUE(names.has_value());
  const auto first = platform::FirstSerialPort();
  ASSERT_EQ(first.has_value(), !names->empty());
  if (!first) return;
  if (first->rfind("/dev/serial/by-id/", 0) == 0)
    EXPECT_EQ(std::filesystem::canonical(*first).string(), names->front());
  else
    EXPECT_EQ(*first, names->front());
}

}  // namespace
