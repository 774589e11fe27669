// A reload (vr1) builds its table as Add would, section by section in file order, and then
// opens each display once: serial devices in file order, the TCP connects all together, so
// that converters that never answer cost one connect bound and not one each.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/display_table.h"
#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/stalled_peers.h"
#include "tests/support/temp_dir.h"

using testing_support::DriverModule;
using testing_support::LoopbackListener;
using testing_support::PeerClosed;
using testing_support::ReadSocket;
using Clock = std::chrono::steady_clock;

namespace {

const char kText[] = "Hello\nworld";
const std::string kFrame = std::string(7, ' ') + "Hello" + std::string(8, ' ') + std::string(7, ' ') + "world" +
                           std::string(8, ' ');

std::string Section(int index, int number, const std::string& keys) {
  return "[VORLANCD" + std::to_string(index) + "]\r\nfNum=" + std::to_string(number) + "\r\n" + keys;
}
std::string Tcp(uint16_t port, bool keep = false) {
  return "fIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(port) + "\r\nfLeaveConnect=" + (keep ? "1" : "0") +
         "\r\n";
}
std::string Serial(const std::string& device, bool keep) {
  return "fComPortName=" + device + "\r\nfLeaveConnect=" + (keep ? "1" : "0") + "\r\n";
}

class Reload : public ::testing::Test {
 protected:
  void SetUp() override { vr1 = reinterpret_cast<DriverModule::Vr1>(module.Symbol("vr1")); }
  void Write(const std::string& ini) { testing_support::WriteFile(module.Directory() + "/settings.ini", ini); }
  double TimedVr1() {
    const auto t0 = Clock::now();
    EXPECT_EQ(vr1(), 0);
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
  DriverModule module;
  DriverModule::Vr1 vr1 = nullptr;
};

}  // namespace

TEST_F(Reload, BuildsTheTableAsAddDoesAndOpensEachDisplayOnce) {
  LoopbackListener replaced, kept, probed;
  testing_support::PseudoTerminal pty;
  const uint16_t refused = testing_support::RefusedPort();
  Write(Section(0, 1, Tcp(replaced.Port())) + Section(1, 2, Tcp(kept.Port(), true)) +
        Section(2, 1, Tcp(probed.Port())) +  // replaces the first section, which is never connected
        Section(3, 3, Tcp(refused)) + Section(4, 4, Serial(pty.SlavePath(), true)) +
        Section(5, 5, Serial(pty.SlavePath(), true)));  // the same device after the one that holds it
  ASSERT_EQ(vr1(), 0);

  EXPECT_EQ(replaced.Accept(300), -1) << "a replaced section must not be connected";
  const int keptPeer = kept.Accept();
  ASSERT_GE(keptPeer, 0);
  EXPECT_FALSE(PeerClosed(keptPeer, 200)) << "a display that keeps its connection keeps it";
  const int probe = probed.Accept();
  ASSERT_GE(probe, 0) << "each display is opened once as a test";
  EXPECT_TRUE(PeerClosed(probe, 1000)) << "and closed again without sending";
  close(probe);
  EXPECT_EQ(kept.Accept(200), -1) << "opened once only";

  EXPECT_EQ(module.gw1(2, kText), 0);
  EXPECT_EQ(ReadSocket(keptPeer, 40), kFrame) << "the text goes through the kept connection";
  close(keptPeer);
  EXPECT_EQ(module.gw1(1, kText), 0);
  const int next = probed.Accept();
  ASSERT_GE(next, 0);
  EXPECT_EQ(ReadSocket(next, 100, 1000), kFrame);
  close(next);
  EXPECT_EQ(module.gw1(3, kText), 1);
  EXPECT_EQ(module.gw1(4, kText), 0) << "the first of two sections on one device opened it";
  EXPECT_EQ(pty.Read(40), kFrame);
  EXPECT_EQ(module.gw1(5, kText), 1) << "the second finds it held";
}

// Four sections behind three converters that never answer, two of them behind the same one:
// one after the other, 12 s; the three converters together, with the shared one's two
// connects in turn, one connect bound twice.
TEST_F(Reload, ConvertersThatNeverAnswerAreWaitedOnTogetherAndEachInTurn) {
  std::vector<std::unique_ptr<testing_support::UnansweredConnects>> converters;
  for (int i = 0; i < 3; ++i) {
    converters.push_back(std::make_unique<testing_support::UnansweredConnects>());
    ASSERT_TRUE(converters.back()->Full());
  }
  Write(Section(0, 1, Tcp(converters[0]->Port())) + Section(1, 2, Tcp(converters[1]->Port())) +
        Section(2, 3, Tcp(converters[2]->Port())) + Section(3, 4, Tcp(converters[0]->Port())));
  const double took = TimedVr1();
  EXPECT_GT(took, 5.5) << "two connects to the same converter must wait for each other";
  EXPECT_LT(took, 8.5) << "the connects to different converters must overlap";
  EXPECT_EQ(module.gw1(5, ""), 8);
}

// Each display that a reload could not open keeps the system's reason, as its own open would
// have; one that opened keeps none. The TCP ones are opened together, so their reasons come
// from the waits on many connects.
TEST(ReloadReasons, EachDisplayThatDidNotOpenKeepsTheSystemsReason) {
  testing_support::TempDir dir;
  testing_support::PseudoTerminal pty;
  LoopbackListener converter;
  testing_support::UnansweredConnects silent;
  ASSERT_TRUE(silent.Full());
  testing_support::WriteFile(
      dir.File("settings.ini"),
      Section(0, 1, Serial(pty.SlavePath(), false)) + Section(1, 2, Serial(dir.File("gone"), false)) +
          Section(2, 3, Tcp(converter.Port())) + Section(3, 4, Tcp(testing_support::RefusedPort())) +
          Section(4, 5, Tcp(silent.Port())) + Section(5, 6, "fIsComPort=0\r\nfHost=\r\n"));
  driver::CDisplayTable table;
  ASSERT_TRUE(table.LoadFrom(dir.File("settings.ini")));
  const struct {
    const char* number;
    const char* reason;
  } expected[] = {
      {"1", ""},
      {"2", "No such file or directory"},
      {"3", ""},
      {"4", "Connection refused"},
      {"5", "Connection timed out"},
      {"6", "Misformatted domain name"},  // an empty host
  };
  for (const auto& e : expected) EXPECT_EQ(table.LastFailure(e.number), e.reason) << e.number;
}
