// Every wait of the driver is bounded, end to end: a display that stops reading, a
// converter that accepts and never reads, a peer that resets, a converter that never
// answers the connect. Each gw1 / SentText returns within its bound with a result code,
// the host process lives on (no signal, no hang), and once the peer is back the next
// text reaches the glass whole.
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/own_sockets.h"
#include "tests/support/program_run.h"
#include "tests/support/stalled_peers.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::DisplaySimProcess;
using testing_support::DriverModule;
using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

// The bounds: a TCP connect gives up after 3 s, a send waits at most 1 s for room, a
// serial write at most 1 s beyond the line time of 40 bytes. The margin covers a
// loaded machine, not a missing bound.
constexpr auto kMargin = 700ms;
constexpr auto kConnectBound = 3000ms;
constexpr auto kSendBound = 1000ms;
constexpr auto kSerialWriteBound = 1000ms + 84ms;  // 40 bytes at 4800 bit/s

std::string Centred(const std::string& s) {
  const size_t left = (20 - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(20 - left - s.size(), ' ');
}

// One gw1 call and how long it took.
struct Call {
  int32_t result;
  Clock::duration took;
};

Call TimedGw1(DriverModule& driver, int32_t number, const std::string& text) {
  const auto t0 = Clock::now();
  const int32_t r = driver.gw1(number, text.c_str());
  return {r, Clock::now() - t0};
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Sends texts to a peer that has stopped taking them until `stalls` calls had to wait
// (or the time is up); every call must answer 0 or 1 within `bound`. Every kept TCP text
// waits a moment for a reset, so a kept connection to `keptPort` (when given) gets a small
// send buffer each time it is made, and fills in a few hundred texts.
void SendIntoAStall(DriverModule& driver, Clock::duration bound, int stalls, Clock::duration atMost,
                    uint16_t keptPort = 0) {
  const auto start = Clock::now();
  int slow = 0;
  long calls = 0;
  while (slow < stalls && Clock::now() - start < atMost) {
    if (keptPort != 0) testing_support::ShrinkSendBufferOfSocketConnectedTo(keptPort);
    const Call c = TimedGw1(driver, 5, "stalled " + std::to_string(calls++));
    ASSERT_TRUE(c.result == 0 || c.result == 1) << "call " << calls << " answered " << c.result;
    ASSERT_LE(c.took, bound + kMargin) << "call " << calls << " took " << Seconds(c.took) << " s";
    if (c.took > 300ms) ++slow;
  }
  EXPECT_EQ(slow, stalls) << "the peer never made the driver wait (" << calls << " calls)";
}

// Waits until display-sim's log has stopped growing: it has read what was waiting.
void WaitUntilQuiet(const DisplaySimProcess& sim, Clock::duration atMost = 20s) {
  const auto start = Clock::now();
  std::uintmax_t size = static_cast<std::uintmax_t>(-1);
  auto stableSince = Clock::now();
  while (Clock::now() - start < atMost) {
    std::error_code ec;
    const auto now = std::filesystem::file_size(sim.LogPath(), ec);
    if (now != size) {
      size = now;
      stableSince = Clock::now();
    } else if (Clock::now() - stableSince > 500ms) {
      return;
    }
    std::this_thread::sleep_for(50ms);
  }
}

// --- a display that stops reading: display-sim stopped with SIGSTOP, then continued ---

struct StopCase {
  const char* name;
  bool tcp;
  bool keep;
  Clock::duration bound;
};

class StoppedDisplay : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedDisplay, EveryTextReturnsInTimeAndTheNextRecovers) {
  const StopCase& c = GetParam();
  TempDir dir;
  const std::string link = dir.File("display");
  DisplaySimProcess sim(c.tcp ? std::vector<std::string>{"--tcp", "0"} : std::vector<std::string>{"--pty", link, "--baud", "4800"},
                        dir.Path());
  ASSERT_TRUE(sim.Started());
  DriverModule driver;
  ASSERT_EQ(c.tcp ? driver.aso1("127.0.0.1", sim.Port(), 0, 1, "5", c.keep) : driver.aso1(link.c_str(), 4800, 0, 0, "5", c.keep),
            0);
  ASSERT_EQ(driver.gw1(5, "before"), 0);
  ASSERT_EQ(sim.WaitForFrames(1).size(), 1u);

  ASSERT_EQ(kill(sim.Pid(), SIGSTOP), 0);
  SendIntoAStall(driver, c.bound, 2, 40s, c.tcp && c.keep ? static_cast<uint16_t>(sim.Port()) : 0);
  ASSERT_EQ(kill(sim.Pid(), SIGCONT), 0);

  WaitUntilQuiet(sim);
  // What was cut short before is gone; the next text is whole.
  ASSERT_EQ(driver.gw1(5, "recovered"), 0);
  ASSERT_TRUE(sim.WaitForLog("|" + Centred("recovered") + "|", 5000)) << sim.LogText().substr(0, 2000);
  const auto frames = sim.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(frames.back().complete);
  EXPECT_EQ(frames.back().row1, Centred("recovered"));
  EXPECT_EQ(frames.back().row2, std::string(20, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Displays, StoppedDisplay,
    ::testing::Values(StopCase{"SerialOpenedPerText", false, false, kSerialWriteBound},
                      StopCase{"SerialKeptOpen", false, true, kSerialWriteBound},
                      // A stopped converter still completes connects until its queue is full.
                      StopCase{"TcpOpenedPerText", true, false, kConnectBound + kSendBound},
                      StopCase{"TcpKeptOpen", true, true, kConnectBound + kSendBound}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a converter that accepts the connection and never reads ---

TEST(NonReadingConverter, EveryTextReturnsWithinTheSendBoundAndTheNextRecovers) {
  testing_support::NonReadingConverter converter;
  DriverModule driver;
  ASSERT_EQ(driver.aso1("127.0.0.1", converter.Port(), 0, 1, "5", 1), 0);
  ASSERT_TRUE(converter.Accept());
  // The text that the converter's full buffers cut short answers 1 and ends the connection.
  SendIntoAStall(driver, kSendBound, 1, 60s, converter.Port());

  // It reads again: the text cut short is lost, the next one arrives whole on a new connection.
  converter.Drain();
  ASSERT_EQ(driver.gw1(5, "recovered"), 0);
  ASSERT_TRUE(converter.Accept());
  EXPECT_EQ(converter.Read(40), Centred("recovered") + std::string(20, ' '));
}

// --- a peer that resets the connection ---

TEST(PeerReset, AKilledDisplayCostsOneTextAndTheRestartedOneGetsTheNext) {
  TempDir dir;
  const int port = testing_support::RefusedPort();
  std::optional<DisplaySimProcess> sim;
  sim.emplace(std::vector<std::string>{"--tcp", std::to_string(port)}, dir.Path());
  ASSERT_TRUE(sim->Started());
  DriverModule driver;
  ASSERT_EQ(driver.aso1("127.0.0.1", port, 0, 1, "5", 1), 0);
  ASSERT_EQ(driver.gw1(5, "before"), 0);
  ASSERT_EQ(sim->WaitForFrames(1).size(), 1u);

  // The converter dies; its end of the connection is gone (a reset for the next bytes).
  kill(sim->Pid(), SIGKILL);
  sim.reset();
  for (int i = 0; i < 3; ++i) {
    const Call c = TimedGw1(driver, 5, "lost");
    EXPECT_TRUE(c.result == 0 || c.result == 1) << c.result;
    EXPECT_LE(c.took, kSendBound + kMargin);
  }

  TempDir again;
  sim.emplace(std::vector<std::string>{"--tcp", std::to_string(port)}, again.Path());
  ASSERT_TRUE(sim->Started());
  ASSERT_EQ(driver.gw1(5, "recovered"), 0);
  const auto frames = sim->WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, Centred("recovered"));
}

TEST(PeerReset, AResetRightAfterTheAcceptCostsNoText) {
  testing_support::LoopbackListener listener;
  DriverModule driver;
  ASSERT_EQ(driver.aso1("127.0.0.1", listener.Port(), 0, 1, "5", 1), 0);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  const linger reset{1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(peer);  // RST
  std::this_thread::sleep_for(100ms);

  // The reset is seen before the text, which goes on a new connection.
  const Call c = TimedGw1(driver, 5, "not lost");
  EXPECT_EQ(c.result, 0);
  EXPECT_LE(c.took, kConnectBound + kSendBound + kMargin);
  const int next = listener.Accept(500);
  ASSERT_GE(next, 0) << "no new connection";
  EXPECT_EQ(testing_support::ReadSocket(next, 40), Centred("not lost") + std::string(20, ' '));
  close(next);
}

// --- a converter that never answers the connect ---

TEST(UnansweredConnect, Gw1GivesUpAfterThreeSecondsAndTheNextTextRecovers) {
  testing_support::UnansweredConnects converter;
  ASSERT_TRUE(converter.Full());
  DriverModule driver;
  auto t0 = Clock::now();
  EXPECT_EQ(driver.aso1("127.0.0.1", converter.Port(), 0, 1, "5", 0), 1);
  const Call c = TimedGw1(driver, 5, "never");
  EXPECT_EQ(c.result, 1);
  EXPECT_GE(c.took, kConnectBound - 500ms);
  EXPECT_LE(c.took, kConnectBound + kMargin);
  EXPECT_LE(Clock::now() - t0, 2 * (kConnectBound + kMargin));

  converter.ComeBack();
  ASSERT_EQ(driver.gw1(5, "recovered"), 0);
  const int peer = converter.Accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(testing_support::ReadSocket(peer, 41), Centred("recovered") + std::string(20, ' '));
  close(peer);
}

TEST(UnansweredConnect, SentTextOfTheHostGivesUpInTimeToo) {
  testing_support::UnansweredConnects converter;
  ASSERT_TRUE(converter.Full());
  TempDir dir;
  const std::string module = dir.File("VorlanCDComServer.so");
  std::filesystem::copy_file(testing_support::BinDir() + "/VorlanCDComServer.so", module);
  const char* old = getenv("VORLANCD_REGISTRY");
  const std::optional<std::string> oldRegistry = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("VORLANCD_REGISTRY", dir.File("classes.reg").c_str(), 1);
  const std::string host = testing_support::BinDir() + "/onec-host";
  ASSERT_EQ(testing_support::RunProgram(host, {"register", module}).exitCode, 0);
  testing_support::WriteFile(dir.File("settings.ini"), "[VORLANCD0]\r\nfNum=6\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" +
                                                           std::to_string(converter.Port()) + "\r\n");

  // Init opens the display once as a test, then SentText tries again: two connects.
  const auto t0 = Clock::now();
  const auto r = testing_support::RunProgram(host, {"send", "6", "never"});
  const auto took = Clock::now() - t0;
  oldRegistry ? setenv("VORLANCD_REGISTRY", oldRegistry->c_str(), 1) : unsetenv("VORLANCD_REGISTRY");
  EXPECT_EQ(r.exitCode, 1) << r.err;  // as the answer
  EXPECT_EQ(r.out, "1\n");
  EXPECT_GE(took, 2 * kConnectBound - 1s);
  EXPECT_LE(took, 2 * (kConnectBound + kMargin) + 1s) << Seconds(took) << " s";
}

}  // namespace
