#include "platform/serial.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial_probe.h"
#include "platform/serial_termios_posix.h"
#include "tests/support/net_namespace.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

using platform::SerialDevice;
using platform::SerialSettings;
using testing_support::PseudoTerminal;

TEST(SerialDevicePath, MapsWindowsNames) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},          {"com10", "/dev/ttyS9"},      {"\\\\.\\COM3", "/dev/ttyS2"},
      {"\\\\.\\/dev/pts/4", "/dev/pts/4"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM0", "COM0"},
      {"COMX", "COMX"},                {"COM", "COM"},              {"COM1234567", "COM1234567"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SerialDevicePath(c.name), c.path) << c.name;
}

TEST(SerialTermios, MapsFramingFlowControlAndRawMode) {
  using platform::DataBits;
  using platform::Parity;
  using platform::StopBits;
  struct Case {
    DataBits dataBits;
    Parity parity;
    StopBits stopBits;
    tcflag_t size, parityFlags;
  } cases[] = {
      {DataBits::Eight, Parity::None, StopBits::One, CS8, 0},
      {DataBits::Seven, Parity::Even, StopBits::Two, CS7, PARENB},
      {DataBits::Five, Parity::Odd, StopBits::One, CS5, PARENB | PARODD},
      {DataBits::Six, Parity::Mark, StopBits::One, CS6, PARENB | PARODD | CMSPAR},
      {DataBits::Eight, Parity::Space, StopBits::Two, CS8, PARENB | CMSPAR},
  };
  for (const auto& c : cases) {
    termios tio{};
    tio.c_lflag = ICANON | ECHO;
    tio.c_oflag = OPOST | ONLCR;
    SerialSettings s;
    s.baudRate = 4800;
    s.dataBits = c.dataBits;
    s.parity = c.parity;
    s.stopBits = c.stopBits;
    ASSERT_TRUE(platform::SettingsToTermios(s, tio));
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBits == StopBits::Two);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "the line must be raw";
    EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "no output processing";
    EXPECT_EQ(cfgetospeed(&tio), B4800);
    SerialSettings back = platform::SettingsFromTermios(tio);
    EXPECT_EQ(back.dataBits, c.dataBits);
    EXPECT_EQ(back.parity, c.parity);
    EXPECT_EQ(back.stopBits, c.stopBits);
    EXPECT_EQ(back.baudRate, 4800);
  }
  SerialSettings flow;
  flow.ctsOutFlow = true;
  flow.rtsControl = platform::RtsControl::Handshake;
  flow.xonXoffIn = flow.xonXoffOut = true;
  termios tio{};
  ASSERT_TRUE(platform::SettingsToTermios(flow, tio));
  EXPECT_NE(tio.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
  // Values no line has, as a cast or a device could make them; and 1.5 stop bits, which no
  // line here can do.
  for (auto bad : {SerialSettings{.dataBits = DataBits{9}}, SerialSettings{.dataBits = DataBits{4}},
                   SerialSettings{.parity = Parity{5}}, SerialSettings{.stopBits = StopBits::OneAndAHalf},
                   SerialSettings{.stopBits = StopBits{3}}, SerialSettings{.baudRate = 0}}) {
    termios t{};
    EXPECT_FALSE(platform::SettingsToTermios(bad, t));
  }
}

TEST(SerialDevice, SpeedAndStopBitsReachTheLine) {
  PseudoTerminal pty;
  auto dev = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(dev, nullptr);
  SerialSettings s;
  ASSERT_TRUE(dev->GetSettings(s));
  s.baudRate = 19200;
  s.stopBits = platform::StopBits::Two;
  ASSERT_TRUE(dev->SetSettings(s));
  termios seen = pty.LineSettings();
  EXPECT_EQ(cfgetospeed(&seen), B19200);
  EXPECT_NE(seen.c_cflag & CSTOPB, 0u);
  // A speed outside the standard table goes through the kernel's own record.
  s.baudRate = 14400;
  ASSERT_TRUE(dev->SetSettings(s));
  SerialSettings back;
  ASSERT_TRUE(dev->GetSettings(back));
  EXPECT_EQ(back.baudRate, 14400);
}

TEST(SerialDevice, BytesPassUnchangedBothWays) {
  PseudoTerminal pty;
  auto dev = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(dev, nullptr);
  SerialSettings s;
  ASSERT_TRUE(dev->GetSettings(s));
  ASSERT_TRUE(dev->SetSettings(s));
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  size_t written = 0;
  ASSERT_TRUE(dev->Write(all.data(), all.size(), 1000, written));
  EXPECT_EQ(written, 256u);
  EXPECT_EQ(pty.Read(256), all);

  platform::SerialTimeouts t;
  t.readInterval = platform::kMaxDword;
  ASSERT_TRUE(dev->SetTimeouts(t));
  char buf[300];
  size_t got = 99;
  ASSERT_TRUE(dev->Read(buf, sizeof buf, got));
  EXPECT_EQ(got, 0u) << "nothing arrived, and the read returns at once";
  pty.Write(all);
  std::string in;
  for (int i = 0; i < 50 && in.size() < 256; ++i) {
    ASSERT_TRUE(dev->Read(buf, sizeof buf, got));
    in.append(buf, got);
    usleep(10000);
  }
  EXPECT_EQ(in, all);
}

TEST(SerialDevice, IsExclusiveAndFreeAgainAfterClose) {
  PseudoTerminal pty;
  auto first = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SerialDevice::Open(pty.SlavePath()), nullptr) << "a held device must not open twice";
  EXPECT_TRUE(first->Close());
  auto again = SerialDevice::Open(pty.SlavePath());
  EXPECT_NE(again, nullptr);
}

// Only a terminal device opens, and whatever else a name leads to is never opened for
// writing (no close of a written file shows on it), nor created.
TEST(SerialDevice, OnlyATerminalOpensAndNothingElseIsOpenedForWriting) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("plain"), "x");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("directory"));
  // The null device as a node of its own: a watch on /dev/null itself would see every other
  // program's writes to it. Making a node needs root; without it the node is left out.
  const bool ownNull = mknod(dir.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::filesystem::create_symlink(ownNull ? dir.File("null") : "/dev/null", dir.File("null-link"));
  for (const std::string& name : {dir.File("nothing"), dir.File("plain"), dir.File("fifo"), dir.File("directory"),
                                  std::string("/dev/null"), dir.File("null"), dir.File("null-link")}) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const bool shared = name == "/dev/null" || (!ownNull && name == dir.File("null-link"));
    const bool watched = !shared && inotify_add_watch(watch, name.c_str(), IN_CLOSE_WRITE | IN_MODIFY) >= 0;
    EXPECT_EQ(SerialDevice::Open(name), nullptr) << name;
    char events[4096];
    if (watched) {
      EXPECT_LE(read(watch, events, sizeof events), 0) << name << " was opened for writing";
    }
    close(watch);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("nothing")));
  EXPECT_EQ(testing_support::ReadFile(dir.File("plain")), "x");

  // A pseudo-terminal opens, also through a link (as a display-sim's link to its end).
  PseudoTerminal pty;
  std::filesystem::create_symlink(pty.SlavePath(), dir.File("pty-link"));
  EXPECT_NE(SerialDevice::Open(dir.File("pty-link")), nullptr);
}

// A device that does not open says why, in the system's words.
TEST(SerialDevice, AFailedOpenGivesTheSystemsReason) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("plain"), "x");
  PseudoTerminal pty;
  auto holder = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(holder, nullptr);
  const struct Case {
    std::string name, reason;
  } cases[] = {
      {dir.File("nothing"), "No such file or directory"},
      {"", "No such file or directory"},
      {dir.File("plain"), "Inappropriate ioctl for device"},
      {dir.File(""), "Inappropriate ioctl for device"},  // a directory
      {pty.SlavePath(), "Device or resource busy"},    // held by `holder`
  };
  for (const Case& c : cases) {
    platform::LinkFailure failure{platform::LinkFailureKind::Other, "untouched"};
    EXPECT_EQ(SerialDevice::Open(c.name, failure), nullptr) << c.name;
    EXPECT_EQ(failure.text, c.reason) << c.name;
  }
}

namespace {

// What `body` answers in a child that leads a session of its own with `terminal` as its
// controlling terminal, as a till user's shell has it.
std::string InSessionOf(const std::string& terminal, const std::function<std::string()>& body) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    const int fd = setsid() < 0 ? -1 : open(terminal.c_str(), O_RDWR);
    const std::string answer = fd >= 0 && ioctl(fd, TIOCSCTTY, 0) == 0 ? body() : "no controlling terminal";
    (void)!write(report[1], answer.data(), answer.size());
    _exit(0);
  }
  close(report[1]);
  std::string answer;
  char buffer[1024];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  waitpid(pid, nullptr, 0);
  return answer;
}

}  // namespace

// The system's own terminals are no serial lines: the controlling terminal by any of its
// names, the console and the virtual consoles (by their device numbers, whatever the node
// is called) are refused with the reason, before anything opens them. A pseudo-terminal
// of another session is a serial line as far as the driver can tell, and opens.
TEST(SerialDevice, TheSystemsOwnTerminalsAreNoSerialLines) {
  testing_support::TempDir dir;
  PseudoTerminal own, other;
  std::filesystem::create_symlink(own.SlavePath(), dir.File("own-link"));
  struct Case {
    std::string name;
    const char* reason;  // empty: it opens
  };
  std::vector<Case> cases = {
      {"/dev/tty", "the controlling terminal of the program that opens it, not a serial line"},
      {own.SlavePath(), "the controlling terminal of this program, not a serial line"},
      {dir.File("own-link"), "the controlling terminal of this program, not a serial line"},
      {other.SlavePath(), ""},
  };
  // Nodes of the console's and the virtual consoles' numbers under names of their own.
  const struct {
    const char* name;
    unsigned major, minor;
    const char* reason;
  } nodes[] = {
      {"console", 5, 1, "the system console, not a serial line"},
      {"vc0", 4, 0, "a virtual console, not a serial line"},
      {"vc63", 4, 63, "a virtual console, not a serial line"},
  };
  for (const auto& n : nodes) {
    if (mknod(dir.File(n.name).c_str(), S_IFCHR | 0600, makedev(n.major, n.minor)) == 0)
      cases.push_back({dir.File(n.name), n.reason});
  }
  for (const char* device : {"/dev/console", "/dev/tty0"}) {
    if (std::filesystem::exists(device))
      cases.push_back({device, device[5] == 'c' ? "the system console, not a serial line"
                                                : "a virtual console, not a serial line"});
  }
  for (const Case& c : cases) {
    const std::string seen = InSessionOf(own.SlavePath(), [&] {
      platform::LinkFailure failure;
      const bool opened = SerialDevice::Open(c.name, failure) != nullptr;
      const std::string& error = failure.text;
      const platform::SerialProbe probe = platform::ProbeSerialDevice(c.name);
      const bool probeRefused = probe.availability == platform::LinkFailureKind::NotSerialLine;
      return std::string(opened ? "opened" : "refused") + "|" + error + "|" +
             (probe.availability == platform::LinkFailureKind::None ? "free" : probeRefused ? "refused" : "other") +
             "|" + probe.reason;
    });
    if (*c.reason == '\0') {
      EXPECT_EQ(seen, "opened||free|") << c.name;
    } else {
      EXPECT_EQ(seen, std::string("refused|") + c.reason + "|refused|" + c.reason) << c.name;
    }
  }
}

// A setting no line has is refused as the system refuses a value it does not take.
TEST(SerialDevice, ARefusedSettingGivesTheSystemsReason) {
  PseudoTerminal pty;
  auto dev = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->LastFailure().text, "");
  SerialSettings s;
  ASSERT_TRUE(dev->GetSettings(s));
  s.stopBits = platform::StopBits::OneAndAHalf;
  EXPECT_FALSE(dev->SetSettings(s));
  EXPECT_EQ(dev->LastFailure().text, "Invalid argument");
}

TEST(SerialDevice, AStalledWriteEndsWithinItsBound) {
  PseudoTerminal pty;  // nobody reads the master: the line fills up
  auto dev = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(dev, nullptr);
  SerialSettings s;
  ASSERT_TRUE(dev->GetSettings(s));
  ASSERT_TRUE(dev->SetSettings(s));
  std::string big(4 << 20, 'x');
  size_t written = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(dev->Write(big.data(), big.size(), 300, written));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 2000);
  EXPECT_LT(written, big.size());
  EXPECT_EQ(dev->LastFailure().text, "Connection timed out") << "the bound ran out";
}

TEST(SerialDevice, AWriteToAVanishedDeviceFails) {
  PseudoTerminal pty;
  auto dev = SerialDevice::Open(pty.SlavePath());
  ASSERT_NE(dev, nullptr);
  pty.CloseMaster();
  size_t written = 0;
  EXPECT_FALSE(dev->Write("abc", 3, 1000, written));
  EXPECT_EQ(dev->LastFailure().text, "Input/output error");
}

// Root ignores the exclusive mark, so these run the other side as an unprivileged user.
class SerialAsOtherUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "needs root to switch users";
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv missing";
    chmod(pty_.SlavePath().c_str(), 0666);
  }
  int OpenAsNobody() {
    std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c ': <> " + pty_.SlavePath() +
                      "' 2>/dev/null";
    return std::system(cmd.c_str());
  }
  PseudoTerminal pty_;
};

TEST_F(SerialAsOtherUser, HeldDeviceIsRefusedAndReleasedDeviceOpens) {
  auto dev = SerialDevice::Open(pty_.SlavePath());
  ASSERT_NE(dev, nullptr);
  EXPECT_NE(OpenAsNobody(), 0) << "the exclusive mark keeps others out while held";
  ASSERT_TRUE(dev->Close());
  EXPECT_EQ(OpenAsNobody(), 0) << "the mark is lifted before closing";
}
