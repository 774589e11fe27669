// A reload (vr1) builds its table as Add would, section by section in file order, and then
// opens each display once: serial devices in file order, the TCP connects all together
// within one deadline, so that converters that never answer, or answer late, cost one
// connect bound and not one each.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/display_connects.h"
#include "driver/core/display_table.h"
#include "tests/support/driver_module.h"
#include "tests/support/late_answering_converters.h"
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

// A hundred displays behind one converter that never answers: the connects to it take
// turns, and all of them end at the reload's one deadline. The first had all that time and
// timed out; the others were not reached, and connect at their first text.
TEST(ReloadDeadline, AHundredDisplaysBehindAConverterThatNeverAnswersCostOneDeadline) {
  testing_support::TempDir dir;
  testing_support::UnansweredConnects converter;
  ASSERT_TRUE(converter.Full());
  std::string ini;
  for (int i = 0; i < 100; ++i) ini += Section(i, i + 1, Tcp(converter.Port()));
  testing_support::WriteFile(dir.File("settings.ini"), ini);
  driver::core::CDisplayTable table;
  const auto t0 = Clock::now();
  ASSERT_TRUE(table.LoadFrom(dir.File("settings.ini")));
  const double took = std::chrono::duration<double>(Clock::now() - t0).count();
  EXPECT_GT(took, 2.9);
  EXPECT_LT(took, 3.5) << "the reload has one deadline, however many displays wait on a converter";
  EXPECT_EQ(table.LastFailure("1"), "Connection timed out");
  for (int n = 2; n <= 100; ++n) EXPECT_EQ(table.LastFailure(std::to_string(n).c_str()), driver::link::kReloadDeadlinePassed) << n;
  EXPECT_EQ(table.Failure("1").kind, platform::LinkFailureKind::NoAnswer);
  for (int n = 2; n <= 100; ++n)
    EXPECT_EQ(table.Failure(std::to_string(n).c_str()).kind, platform::LinkFailureKind::NotTried) << n;

  converter.ComeBack();
  EXPECT_EQ(table.Send("100", kText), 0);
  const int peer = converter.Accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ReadSocket(peer, 40), kFrame);
  close(peer);
  EXPECT_EQ(table.LastFailure("100"), "");
}

// A converter that answers each connect just before its bound: taking turns, its first
// display takes nearly all of the reload's time, the second is cut short at the deadline
// and the rest are not tried, instead of costing nearly a bound each.
TEST(ReloadDeadline, AConverterThatAnswersEachConnectJustBeforeItsBound) {
  testing_support::LateAnsweringConverters converter(std::chrono::milliseconds(2500));
  if (!converter.Ok()) GTEST_SKIP() << "needs root: a network namespace with a TUN device";
  testing_support::TempDir dir;
  std::string ini;
  for (int i = 0; i < 5; ++i)
    ini += Section(i, i + 1, "fIsComPort=0\r\nfHost=" + converter.Address() + "\r\nfTCPPort=20108\r\nfLeaveConnect=1\r\n");
  testing_support::WriteFile(dir.File("settings.ini"), ini);
  driver::core::CDisplayTable table;
  double took = 0;
  bool loaded = false;
  converter.RunInside([&] {
    const auto t0 = Clock::now();
    loaded = table.LoadFrom(dir.File("settings.ini"));
    took = std::chrono::duration<double>(Clock::now() - t0).count();
  });
  ASSERT_TRUE(loaded);
  EXPECT_LT(took, 3.5);
  EXPECT_EQ(table.LastFailure("1"), "") << "answered after 2.5 s, within the deadline";
  for (const char* n : {"2", "3", "4", "5"}) EXPECT_EQ(table.LastFailure(n), driver::link::kReloadDeadlinePassed) << n;
  EXPECT_EQ(converter.Answered(), 1) << "the second connect starts only when the first is answered";
  table.CloseAll();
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
  driver::core::CDisplayTable table;
  ASSERT_TRUE(table.LoadFrom(dir.File("settings.ini")));
  using platform::LinkFailureKind;
  const struct {
    const char* number;
    const char* reason;
    LinkFailureKind kind;
  } expected[] = {
      {"1", "", LinkFailureKind::None},
      {"2", "No such file or directory", LinkFailureKind::NoSuchDevice},
      {"3", "", LinkFailureKind::None},
      {"4", "Connection refused", LinkFailureKind::Refused},
      {"5", "Connection timed out", LinkFailureKind::NoAnswer},
      {"6", "Misformatted domain name", LinkFailureKind::NameNotFound},  // an empty host
  };
  for (const auto& e : expected) {
    EXPECT_EQ(table.LastFailure(e.number), e.reason) << e.number;
    EXPECT_EQ(table.Failure(e.number).kind, e.kind) << e.number;
  }
}
