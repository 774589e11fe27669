// Displays behind an Ethernet-to-serial converter, played by loopback listeners.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/net_namespace.h"
#include "tests/support/own_sockets.h"
#include "tests/support/stalled_peers.h"
#include "tests/support/temp_dir.h"

using driver::core::CDisplayTable;
using testing_support::LoopbackListener;
using testing_support::ReadSocket;
using Clock = std::chrono::steady_clock;
using settings_ini::LinkKind;

namespace {
const std::string kText = "Hello\nworld";
const std::string kFrame = std::string(7, ' ') + "Hello" + std::string(8, ' ') + std::string(7, ' ') + "world" +
                           std::string(8, ' ');

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Runs one test of this program again inside the namespace, where it finds the marker
// variable set, does its work and leaves the marker file behind.
void RunInside(const testing_support::NetNamespace& ns, const std::string& test) {
  testing_support::TempDir dir;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ns.Run("env VORLANCD_INSIDE_NETNS=" + dir.File("ran") + " " + self + " --gtest_filter=" + test + " >/dev/null"), 0)
      << test << " failed inside the namespace";
  EXPECT_EQ(testing_support::ReadFile(dir.File("ran")), "ran") << "the test did not run inside the namespace";
}
}  // namespace

TEST(TcpDisplay, EveryTextIsExactlyFortyBytesOnItsOwnConnection) {
  LoopbackListener listener;
  CDisplayTable table;
  ASSERT_EQ(table.Add("127.0.0.1", listener.Port(), 0, settings_ini::LinkKind::Tcp, "6", false), driver::core::kDone);
  int probe = listener.Accept();
  ASSERT_GE(probe, 0) << "the add opens the connection once as a test";
  EXPECT_EQ(ReadSocket(probe, 1, 1000), "") << "and closes it without sending";
  close(probe);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(table.Send("6", kText.c_str()), driver::core::kDone);
    int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(ReadSocket(peer, 100, 1000), kFrame) << "40 bytes, then the connection closes";
    close(peer);
  }
}

TEST(TcpDisplay, HostNamesResolveFromTheHostsFile) {
  LoopbackListener listener;
  CDisplayTable table;
  ASSERT_EQ(table.Add("localhost", listener.Port(), 0, settings_ini::LinkKind::Tcp, "6", true), driver::core::kDone);
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(table.Send("localhost", kText.c_str()), driver::core::kDone) << "found by its host too";
  EXPECT_EQ(ReadSocket(peer, 40), kFrame);
  close(peer);
}

TEST(TcpDisplay, ARefusedConnectionAnswersOneAtOnce) {
  CDisplayTable table;
  auto t0 = Clock::now();
  EXPECT_EQ(table.Add("127.0.0.1", testing_support::RefusedPort(), 0, settings_ini::LinkKind::Tcp, "6", false), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("6"), "Connection refused");
  EXPECT_EQ(table.Send("6", "x"), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("6"), "Connection refused");
  EXPECT_LT(SecondsSince(t0), 1.0);
}

TEST(TcpDisplay, BadPortNumbersNeverConnectElsewhere) {
  LoopbackListener listener;
  CDisplayTable table;
  // A port above 65535 would land on another port if it were cut to 16 bits.
  EXPECT_EQ(table.Add("127.0.0.1", listener.Port() + 65536, 0, settings_ini::LinkKind::Tcp, "6", false), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("6"), "Invalid argument");
  EXPECT_EQ(listener.Accept(200), -1);
  // Port 0 or less makes the host a serial device name, which does not open.
  EXPECT_EQ(table.Add("127.0.0.1", 0, 0, settings_ini::LinkKind::Tcp, "7", false), driver::core::kPortFailed);
  EXPECT_EQ(table.LastFailure("7"), "No such file or directory");
}

TEST(TcpDisplay, AConverterThatNeverAnswersGivesUpAfterThreeSeconds) {
  // A listener whose accept queue is full drops new connection attempts.
  LoopbackListener listener(0);
  std::vector<int> fillers;
  for (int i = 0; i < 16; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(listener.Port());
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    fillers.push_back(fd);
    pollfd pfd{fd, POLLOUT, 0};
    if (poll(&pfd, 1, 300) == 0) break;  // this one hangs: the queue is full
  }
  CDisplayTable table;
  auto t0 = Clock::now();
  EXPECT_EQ(table.Add("127.0.0.1", listener.Port(), 0, settings_ini::LinkKind::Tcp, "6", false), driver::core::kPortFailed);
  double took = SecondsSince(t0);
  EXPECT_EQ(table.LastFailure("6"), "Connection timed out");
  EXPECT_GT(took, 2.5);
  EXPECT_LT(took, 5.0);
  for (int fd : fillers) close(fd);
}

// A converter that stops reading: the text whose send runs out of time part-way answers 1 and
// closes the connection, so the next text is a whole frame on a new one.
TEST(TcpDisplay, ATextCutShortAnswersOneAndTheNextStartsAWholeFrame) {
  testing_support::NonReadingConverter converter;
  CDisplayTable table;
  ASSERT_EQ(table.Add("127.0.0.1", converter.Port(), 0, settings_ini::LinkKind::Tcp, "6", true), driver::core::kDone);
  ASSERT_TRUE(converter.Accept());
  // Every kept text waits a moment for a reset: small buffers fill in a few hundred texts.
  ASSERT_TRUE(testing_support::ShrinkSendBufferOfSocketConnectedTo(converter.Port()));
  int32_t r = driver::core::kDone;
  size_t sent = 0;
  for (const auto t0 = Clock::now(); SecondsSince(t0) < 10 && r == driver::core::kDone; ++sent) r = table.Send("6", kText.c_str());
  ASSERT_EQ(r, driver::core::kPortFailed) << "the converter's buffers never filled";
  EXPECT_EQ(table.LastFailure("6"), "Connection timed out") << "the wait for the converter ran out";
  const std::string received = converter.Drain();
  EXPECT_LT(received.size(), sent * kFrame.size()) << "the last text was cut short";
  ASSERT_EQ(table.Send("6", kText.c_str()), driver::core::kDone);
  ASSERT_TRUE(converter.Accept()) << "the next text did not open a new connection";
  EXPECT_EQ(converter.Read(40), kFrame);
}

TEST(TcpDisplay, AnUnresolvableHostAnswersOne) {
  if (const char* marker = std::getenv("VORLANCD_INSIDE_NETNS")) {
    // Inside a namespace with only loopback and an empty resolver configuration.
    CDisplayTable table;
    EXPECT_EQ(table.Add("no-such-display.invalid", 20108, 0, settings_ini::LinkKind::Tcp, "6", false), driver::core::kPortFailed);
    // No name server is configured, so the resolver asks 127.0.0.1, where none listens.
    EXPECT_EQ(table.LastFailure("6"), "Could not contact DNS servers") << "the resolver's reason";
    EXPECT_EQ(table.Send("6", "x"), driver::core::kPortFailed);
    EXPECT_EQ(table.Send("no-such-display.invalid", "x"), driver::core::kPortFailed);
    testing_support::WriteFile(marker, "ran");
    return;
  }
  if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "needs root to make a network namespace";
  // Resolving a name must not send a query off this machine: do it where nothing leads out.
  testing_support::NetNamespace ns("vorlancd-dns");
  ASSERT_TRUE(ns.Ok());
  RunInside(ns, "TcpDisplay.AnUnresolvableHostAnswersOne");
}

namespace {
// A name server on 127.0.0.1:53 that reads every query and never answers.
class SilentNameServer {
 public:
  SilentNameServer() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(53);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    if (bound_) reader_ = std::thread([this] {
        char datagram[2048];
        for (;;) {
          pollfd pfd{fd_, POLLIN, 0};
          if (poll(&pfd, 1, 50) > 0 && recv(fd_, datagram, sizeof datagram, 0) > 0) ++queries_;
          if (stop_) return;
        }
      });
  }
  ~SilentNameServer() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool Bound() const { return bound_; }
  int Queries() const { return queries_; }

 private:
  int fd_ = -1;
  bool bound_ = false;
  std::atomic<int> queries_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};
}  // namespace

// Looking a name up counts against the 3-second connect bound: a name server that never
// answers costs a connect, a text and a reload of four such displays 3 s each, not the
// resolver's own 10 s for each name.
TEST(TcpDisplay, ANameServerThatNeverAnswersCostsTheConnectBoundOnly) {
  if (const char* marker = std::getenv("VORLANCD_INSIDE_NETNS")) {
    SilentNameServer server;
    ASSERT_TRUE(server.Bound());
    CDisplayTable table;
    auto t0 = Clock::now();
    EXPECT_EQ(table.Add("display.shop.example", 20108, 0, settings_ini::LinkKind::Tcp, "6", false), driver::core::kPortFailed);
    const double add = SecondsSince(t0);
    EXPECT_EQ(table.LastFailure("6"), "Timeout while contacting DNS servers");
    t0 = Clock::now();
    EXPECT_EQ(table.Send("6", "x"), driver::core::kPortFailed);
    const double send = SecondsSince(t0);
    // A reload looks every name up at once.
    testing_support::DriverModule module;
    std::string ini;
    for (int i = 0; i < 4; ++i)
      ini += "[VORLANCD" + std::to_string(i) + "]\r\nfNum=" + std::to_string(i + 1) + "\r\nfIsComPort=0\r\nfHost=display" +
             std::to_string(i) + ".shop.example\r\n";
    testing_support::WriteFile(module.Directory() + "/settings.ini", ini);
    auto vr1 = reinterpret_cast<testing_support::DriverModule::Vr1>(module.Symbol("vr1"));
    t0 = Clock::now();
    EXPECT_EQ(vr1(), 0);
    const double reload = SecondsSince(t0);
    EXPECT_EQ(module.gw1(5, "x"), 8) << "the four sections were read";
    EXPECT_GT(server.Queries(), 0) << "the resolver never asked the name server";
    for (double took : {add, send, reload}) {
      EXPECT_GT(took, 2.5);
      EXPECT_LT(took, 4.0);
    }
    testing_support::WriteFile(marker, "ran");
    return;
  }
  if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "needs root to make a network namespace";
  testing_support::NetNamespace ns("vorlancd-silent-dns");
  ASSERT_TRUE(ns.Ok());
  ns.SetResolverConfiguration("nameserver 127.0.0.1\n");
  RunInside(ns, "TcpDisplay.ANameServerThatNeverAnswersCostsTheConnectBoundOnly");
}
