// settings.ini beside a private copy of the driver module, reread by vr1 and used by gw1,
// with pseudo-terminals and loopback listeners as the displays.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial.h"
#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

using testing_support::DriverModule;
using testing_support::LoopbackListener;
using testing_support::PeerClosed;
using testing_support::PseudoTerminal;
using testing_support::ReadSocket;

namespace {

const char kText[] = "Hello\nworld";
const std::string kFrame = std::string(7, ' ') + "Hello" + std::string(8, ' ') + std::string(7, ' ') + "world" +
                           std::string(8, ' ');

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// Two serial displays, one converter, and the driver with its settings.ini beside it.
class DriverSettings : public ::testing::Test {
 protected:
  void SetUp() override { vr1 = reinterpret_cast<DriverModule::Vr1>(module.Symbol("vr1")); }

  // {A} and {B} stand for the two serial devices, {P} for the converter's port.
  void WriteSettings(const std::string& ini) {
    std::string text = ReplaceAll(ini, "{A}", a.SlavePath());
    text = ReplaceAll(text, "{B}", b.SlavePath());
    text = ReplaceAll(text, "{P}", std::to_string(converter.Port()));
    testing_support::WriteFile(module.Directory() + "/settings.ini", text);
  }

  // The frame of one text over TCP; the connection that Load opened as a test comes first, empty.
  std::string ReceivedOverTcp() {
    for (int i = 0; i < 3; ++i) {
      int peer = converter.Accept(1000);
      if (peer < 0) return "";
      std::string got = ReadSocket(peer, 100, 1000);
      close(peer);
      if (!got.empty()) return got;
    }
    return "";
  }

  PseudoTerminal a, b;
  LoopbackListener converter;
  DriverModule module;
  DriverModule::Vr1 vr1 = nullptr;
};

TEST_F(DriverSettings, ReadsTheDisplaySectionsAsTheDriverDoes) {
  struct Send {
    int32_t number;
    int32_t result;
    char peer;  // 'A', 'B', 'T' (the converter) or 0: nobody gets the frame
  };
  struct Case {
    const char* what;
    std::string ini;
    std::vector<Send> sends;
  } cases[] = {
      {"a gap in the numbering ends the list",
       "[VORLANCD0]\nfNum=1\nfComPortName={A}\n[VORLANCD2]\nfNum=3\nfComPortName={B}\n",
       {{1, 0, 'A'}, {3, 8, 0}}},
      {"a section without fNum ends the list",
       "[VORLANCD0]\nfNum=1\nfComPortName={A}\n[VORLANCD1]\nfComPortName={B}\n[VORLANCD2]\nfNum=3\nfComPortName={B}\n",
       {{1, 0, 'A'}, {0, 8, 0}, {3, 8, 0}}},
      {"fNum -12345 ends the list",
       "[VORLANCD0]\nfNum=1\nfComPortName={A}\n[VORLANCD1]\nfNum=-12345\nfComPortName={B}\n"
       "[VORLANCD2]\nfNum=3\nfComPortName={B}\n",
       {{1, 0, 'A'}, {-12345, 8, 0}, {3, 8, 0}}},
      {"an empty fNum ends the list, as a missing one does",
       "[VORLANCD0]\nfNum=1\nfComPortName={A}\n[VORLANCD1]\nfNum=\nfComPortName={B}\n"
       "[VORLANCD2]\nfNum=3\nfComPortName={B}\n",
       {{1, 0, 'A'}, {0, 8, 0}, {3, 8, 0}}},
      {"the later of two equal numbers replaces the earlier",
       "[VORLANCD0]\nfNum=5\nfComPortName={A}\n[VORLANCD1]\nfNum=5\nfComPortName={B}\n", {{5, 0, 'B'}}},
      {"fIsComPort=2 counts as serial",
       "[VORLANCD0]\nfNum=2\nfIsComPort=2\nfComPortName={A}\nfHost=127.0.0.1\nfTCPPort={P}\n", {{2, 0, 'A'}}},
      {"a TCP display without fHost goes to 127.0.0.1",
       "[VORLANCD0]\nfNum=4\nfIsComPort=0\nfTCPPort={P}\nfComPortName={A}\n", {{4, 0, 'T'}}},
      {"names ignore case, numbers are read from their leading digits",
       "; note\r\n[vorlancd0]\r\nFNUM = +7abc\r\nfcomportname = {A}\r\n", {{7, 0, 'A'}}},
      {"a model other than 0 is left out, the next section still counts",
       "[VORLANCD0]\nfNum=1\nfType=1\nfComPortName={A}\n[VORLANCD1]\nfNum=2\nfComPortName={B}\n",
       {{1, 8, 0}, {2, 0, 'B'}}},
      {"a connection name over 253 characters is left out, the next section still counts",
       "[VORLANCD0]\nfNum=1\nfIsComPort=0\nfHost=" + std::string(254, 'h') +
           "\nfTCPPort={P}\n[VORLANCD1]\nfNum=2\nfComPortName={A}\n",
       {{1, 8, 0}, {2, 0, 'A'}}},
      {"a display whose device does not exist stays in the table",
       "[VORLANCD0]\nfNum=1\nfComPortName=/dev/no-such-display\n[VORLANCD1]\nfNum=2\nfComPortName={A}\n",
       {{1, 1, 0}, {2, 0, 'A'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.ini);
    ASSERT_EQ(vr1(), 0);
    for (const auto& s : c.sends) {
      SCOPED_TRACE("number " + std::to_string(s.number));
      EXPECT_EQ(module.gw1(s.number, kText), s.result);
      EXPECT_EQ(a.Drain(50), s.peer == 'A' ? kFrame : "");
      EXPECT_EQ(b.Drain(50), s.peer == 'B' ? kFrame : "");
      if (s.peer == 'T') {
        EXPECT_EQ(ReceivedOverTcp(), kFrame);
      }
    }
    // Drop what this case left with the converter (the test connections of Load).
    while (true) {
      int peer = converter.Accept(50);
      if (peer < 0) break;
      close(peer);
    }
  }
}

TEST_F(DriverSettings, SerialSpeedIs4800UnlessTheFileSaysOtherwise) {
  WriteSettings("[VORLANCD0]\nfNum=1\nfComPortName={A}\n[VORLANCD1]\nfNum=2\nfComPortName={B}\nfComBaudRate=19200\n");
  ASSERT_EQ(vr1(), 0);
  ASSERT_EQ(module.gw1(1, kText), 0);
  ASSERT_EQ(module.gw1(2, kText), 0);
  termios seenA = a.LineSettings();
  termios seenB = b.LineSettings();
  EXPECT_EQ(cfgetospeed(&seenA), B4800);
  EXPECT_EQ(cfgetospeed(&seenB), B19200);
}

TEST_F(DriverSettings, TcpPortIs20108UnlessTheFileSaysOtherwise) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(20108);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    close(fd);
    GTEST_SKIP() << "127.0.0.1:20108 is in use";
  }
  WriteSettings("[VORLANCD0]\nfNum=1\nfIsComPort=0\n");
  ASSERT_EQ(vr1(), 0);
  EXPECT_EQ(module.gw1(1, kText), 0);
  std::string got;
  for (int i = 0; i < 2 && got.empty(); ++i) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 1000) <= 0) break;
    int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    got = ReadSocket(peer, 100, 1000);
    close(peer);
  }
  close(fd);
  EXPECT_EQ(got, kFrame);
}

TEST_F(DriverSettings, AtMostOneHundredSectionsAreRead) {
  const uint16_t refused = testing_support::RefusedPort();
  std::string ini;
  for (int i = 0; i < 120; ++i)
    ini += "[VORLANCD" + std::to_string(i) + "]\nfNum=" + std::to_string(i + 1) + "\nfIsComPort=0\nfTCPPort=" +
           std::to_string(refused) + "\n";
  WriteSettings(ini);
  ASSERT_EQ(vr1(), 0);
  EXPECT_EQ(module.gw1(1, kText), 1) << "in the table, its converter refuses";
  EXPECT_EQ(module.gw1(100, kText), 1) << "VORLANCD99 is read";
  EXPECT_EQ(module.gw1(101, kText), 8) << "VORLANCD100 is not";
  EXPECT_EQ(module.aso1(a.SlavePath().c_str(), 4800, 0, 0, "500", 0), 9) << "all 100 slots are held";
}

TEST_F(DriverSettings, MissingFileEmptiesTheTable) {
  ASSERT_EQ(vr1(), 0);
  for (int32_t n : {0, 1, 5, -12345}) EXPECT_EQ(module.gw1(n, kText), 8) << n;

  WriteSettings("[VORLANCD0]\nfNum=1\nfComPortName={A}\n");
  ASSERT_EQ(vr1(), 0);
  ASSERT_EQ(module.gw1(1, kText), 0);
  std::filesystem::remove(module.Directory() + "/settings.ini");
  ASSERT_EQ(vr1(), 0);
  EXPECT_EQ(module.gw1(1, kText), 8) << "the displays of the old file are gone";
}

TEST_F(DriverSettings, ReloadClosesKeptConnectionsBeforeOpeningAgain) {
  WriteSettings(
      "[VORLANCD0]\nfNum=1\nfLeaveConnect=1\nfComPortName={A}\n"
      "[VORLANCD1]\nfNum=2\nfLeaveConnect=1\nfIsComPort=0\nfHost=127.0.0.1\nfTCPPort={P}\n");
  ASSERT_EQ(vr1(), 0);
  int kept = converter.Accept(1000);
  ASSERT_GE(kept, 0);
  EXPECT_FALSE(PeerClosed(kept, 200)) << "a kept connection stays open after the load";
  ASSERT_EQ(module.gw1(2, kText), 0);
  EXPECT_EQ(ReadSocket(kept, 40), kFrame) << "and carries the texts";

  // The same serial device under another number: it can only open if the old display let go first.
  WriteSettings("[VORLANCD0]\nfNum=3\nfLeaveConnect=1\nfComPortName={A}\n");
  ASSERT_EQ(vr1(), 0);
  EXPECT_TRUE(PeerClosed(kept, 1000)) << "the next vr1 closed the kept connection";
  close(kept);
  EXPECT_EQ(module.gw1(3, kText), 0);
  EXPECT_EQ(a.Drain(50), kFrame);
  EXPECT_EQ(module.gw1(1, kText), 8);
  EXPECT_EQ(module.gw1(2, kText), 8);
}

// A table told to hold no ports (DisplayAdmin's): a reload opens nothing, a text or an add
// opens the display's port for itself only, whatever the display's keep-connection flag;
// told to hold them again, it keeps them as configured, and told not to, lets go at once.
TEST_F(DriverSettings, ATableThatHoldsNoPortsOpensThemOnlyForItsOwnCalls) {
  const auto holdPorts = module.HoldPortsBetweenCalls;
  ASSERT_NE(holdPorts, nullptr);
  const auto free = [](const PseudoTerminal& device) {
    return platform::SerialDevice::Open(device.SlavePath()) != nullptr;
  };
  WriteSettings(
      "[VORLANCD0]\nfNum=1\nfLeaveConnect=1\nfComPortName={A}\n"
      "[VORLANCD1]\nfNum=2\nfLeaveConnect=1\nfIsComPort=0\nfHost=127.0.0.1\nfTCPPort={P}\n");
  EXPECT_EQ(holdPorts(0), 0);
  ASSERT_EQ(vr1(), 0);
  EXPECT_TRUE(free(a)) << "the reload opened the kept device";
  EXPECT_EQ(converter.Accept(200), -1) << "the reload opened a connection";

  ASSERT_EQ(module.gw1(1, kText), 0);
  EXPECT_EQ(a.Drain(50), kFrame);
  EXPECT_TRUE(free(a)) << "the device is held after its text";
  ASSERT_EQ(module.gw1(2, kText), 0);
  const int peer = converter.Accept(1000);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ReadSocket(peer, 40), kFrame);
  EXPECT_TRUE(PeerClosed(peer, 1000)) << "the connection outlived its text";
  close(peer);
  ASSERT_EQ(module.aso1(b.SlavePath().c_str(), 4800, 0, 0, "3", 1), 0);
  EXPECT_TRUE(free(b)) << "the added device is held";

  EXPECT_EQ(holdPorts(1), 0);
  ASSERT_EQ(module.gw1(1, kText), 0);
  EXPECT_EQ(a.Drain(50), kFrame);
  EXPECT_FALSE(free(a)) << "held again as configured";
  EXPECT_EQ(holdPorts(0), 0);
  EXPECT_TRUE(free(a)) << "let go when told to hold no ports";
}

}  // namespace
