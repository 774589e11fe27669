// Every bounded wait of the socket and serial layers keeps its deadline when signals
// interrupt it: a storm of signals every 100 ms for 3 s must not stretch a 1-second wait.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/serial.h"
#include "platform/socket.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/signal_storm.h"
#include "tests/support/stalled_peers.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWaitMs = 1000;

// A socket connected to a listener on loopback, without blocking.
SocketHandle ConnectedTo(uint16_t port) {
  SocketHandle s = SocketCreate(true);
  SocketSetBlocking(s, false);
  if (SocketConnectStart(s, 0x7F000001, port) == ConnectStart::InProgress) SocketWaitConnected(s, 2000);
  return s;
}

// A wait of kWaitMs, set up and ready; true when it ended as a timeout.
using Wait = std::function<bool()>;

// The pseudo-terminal's end opened as a raw serial line; none when that fails.
std::shared_ptr<SerialDevice> RawLine(testing_support::PseudoTerminal& pty) {
  std::shared_ptr<SerialDevice> device = SerialDevice::Open(pty.SlavePath());
  SerialSettings settings;
  if (!device || !device->GetSettings(settings) || !device->SetSettings(settings)) return nullptr;
  return device;
}

struct WaitCase {
  const char* name;
  std::function<Wait()> prepare;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class InterruptedWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(InterruptedWait, EndsWhenItsTimeIsUpDespiteSignals) {
  bool timedOut = false;
  Clock::duration took{};
  const Wait wait = GetParam().prepare();
  {
    testing_support::SignalStorm storm(100, 30);
    const auto t0 = Clock::now();
    timedOut = wait();
    took = Clock::now() - t0;
    EXPECT_GT(storm.Ticks(), 3) << "the signals did not come";
  }
  EXPECT_TRUE(timedOut);
  EXPECT_GE(took, std::chrono::milliseconds(kWaitMs - 50));
  EXPECT_LT(took, std::chrono::milliseconds(kWaitMs + 700)) << "the wait started again after a signal";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, InterruptedWait,
    ::testing::Values(
        WaitCase{"ConnectToAConverterThatNeverAnswers",
                 []() -> Wait {
                   auto converter = std::make_shared<testing_support::UnansweredConnects>();
                   SocketHandle s = SocketCreate(true);
                   SocketSetBlocking(s, false);
                   SocketConnectStart(s, 0x7F000001, converter->Port());
                   return [converter, s] {
                     const bool connected = SocketWaitConnected(s, kWaitMs);
                     SocketClose(s);
                     return converter->Full() && !connected;
                   };
                 }},
        WaitCase{"SeveralConnectsTogether",
                 []() -> Wait {
                   auto converter = std::make_shared<testing_support::UnansweredConnects>();
                   std::vector<SocketHandle> sockets;
                   for (int i = 0; i < 2; ++i) {
                     sockets.push_back(SocketCreate(true));
                     SocketSetBlocking(sockets.back(), false);
                     SocketConnectStart(sockets.back(), 0x7F000001, converter->Port());
                   }
                   return [converter, sockets] {
                     std::vector<ConnectProgress> progress;
                     SocketWaitConnects(sockets, kWaitMs, progress);
                     for (SocketHandle s : sockets) SocketClose(s);
                     return converter->Full() && progress == std::vector<ConnectProgress>(2, ConnectProgress::InProgress);
                   };
                 }},
        WaitCase{"RoomToSendOnAConnectionNobodyReads",
                 []() -> Wait {
                   auto converter = std::make_shared<testing_support::NonReadingConverter>();
                   SocketHandle s = ConnectedTo(converter->Port());
                   converter->Accept();
                   const std::string block(65536, 'x');
                   for (int i = 0; i < 1000 && SocketSend(s, block.data(), block.size()) > 0;) ++i;
                   return [converter, s] {
                     const WaitResult r = SocketWaitWritable(s, kWaitMs);
                     SocketClose(s);
                     return r == WaitResult::TimedOut;
                   };
                 }},
        WaitCase{"BytesFromAPeerThatSendsNothing",
                 []() -> Wait {
                   auto listener = std::make_shared<testing_support::LoopbackListener>();
                   SocketHandle s = ConnectedTo(listener->Port());
                   const int peer = listener->Accept();
                   return [listener, s, peer] {
                     const WaitResult r = SocketWaitReadable(s, kWaitMs);
                     SocketClose(s);
                     close(peer);
                     return r == WaitResult::TimedOut;
                   };
                 }},
        WaitCase{"TheRestOfASerialReadAfterItsFirstByte",
                 []() -> Wait {
                   auto pty = std::make_shared<testing_support::PseudoTerminal>();
                   std::shared_ptr<SerialDevice> device = RawLine(*pty);
                   if (!device) return [] { return false; };
                   SerialTimeouts timeouts;
                   timeouts.readInterval = kWaitMs;  // between bytes; no overall bound
                   device->SetTimeouts(timeouts);
                   pty->Write("a");
                   return [pty, device] {
                     char buffer[8];
                     size_t received = 0;
                     return device->Read(buffer, sizeof buffer, received) && received == 1;
                   };
                 }},
        WaitCase{"ASerialWriteToADisplayThatReadsNothing",
                 []() -> Wait {
                   auto pty = std::make_shared<testing_support::PseudoTerminal>();
                   std::shared_ptr<SerialDevice> device = RawLine(*pty);
                   if (!device) return [] { return false; };
                   return [pty, device] {
                     const std::string big(4 << 20, 'x');
                     size_t written = 0;
                     return !device->Write(big.data(), big.size(), kWaitMs, written) && written < big.size();
                   };
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
