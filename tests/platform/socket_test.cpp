#include "platform/socket.h"
#include "platform/socket_resolve.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/loopback_listener.h"
#include "tests/support/stalled_peers.h"

using namespace platform;

TEST(Resolve, DottedAddressesAndHostsFile) {
  struct Case {
    const char* host;
    uint32_t address;
  } cases[] = {
      {"127.0.0.1", 0x7F000001}, {"127.1", 0x7F000001}, {"10.1.2.3", 0x0A010203}, {"localhost", 0x7F000001},
  };
  for (const auto& c : cases) {
    uint32_t a = 0;
    ASSERT_TRUE(ResolveIPv4(c.host, a, Deadline::After(3000))) << c.host;
    EXPECT_EQ(a, c.address) << c.host;
  }
  uint32_t a = 0;
  std::string failure;
  EXPECT_FALSE(ResolveIPv4("", a, Deadline::After(3000), &failure));
  EXPECT_EQ(failure, "Misformatted domain name") << "the resolver's reason";
  // Names and addresses together, each answer in its place, a reason only where one failed.
  const auto all = ResolveIPv4All({"localhost", "", "10.1.2.3"}, Deadline::After(3000));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].address, 0x7F000001u);
  EXPECT_FALSE(all[1].address);
  EXPECT_EQ(all[2].address, 0x0A010203u);
  EXPECT_EQ(all[0].failure + "|" + all[1].failure + "|" + all[2].failure, "|Misformatted domain name|");
}

TEST(SocketConnect, ConnectsToAListenerAndSends) {
  testing_support::LoopbackListener listener;
  SocketHandle s = SocketCreate(true);
  ASSERT_NE(s, kInvalidSocket);
  ASSERT_TRUE(SocketSetBlocking(s, false));
  ConnectStart start = SocketConnectStart(s, 0x7F000001, listener.Port());
  ASSERT_NE(start, ConnectStart::Failed);
  if (start == ConnectStart::InProgress) {
    ASSERT_TRUE(SocketWaitConnected(s, 3000));
  }
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(SocketWaitWritable(s, 1000), WaitResult::Ready);
  EXPECT_EQ(SocketSend(s, "hello", 5), 5);
  EXPECT_EQ(testing_support::ReadSocket(peer, 5), "hello");
  SocketClose(s);
  close(peer);
}

TEST(SocketConnect, RefusedConnectionIsNotConnected) {
  SocketHandle s = SocketCreate(true);
  ASSERT_TRUE(SocketSetBlocking(s, false));
  auto t0 = std::chrono::steady_clock::now();
  ConnectStart start = SocketConnectStart(s, 0x7F000001, testing_support::RefusedPort());
  if (start == ConnectStart::InProgress) {
    EXPECT_FALSE(SocketWaitConnected(s, 3000));
  } else {
    EXPECT_EQ(start, ConnectStart::Failed);
  }
  EXPECT_EQ(SocketLastFailure().text, "Connection refused") << "the system's reason, asked right after";
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  SocketClose(s);
}

TEST(SocketSend, APeerThatResetsMakesTheSendFailWithoutSignal) {
  testing_support::LoopbackListener listener;
  SocketHandle s = SocketCreate(true);
  SocketConnectStart(s, 0x7F000001, listener.Port());
  int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  close(peer);
  // The first send may still be taken; the reset it provokes fails a later one.
  long r = 0;
  for (int i = 0; i < 50 && r >= 0; ++i) {
    r = SocketSend(s, "x", 1);
    if (r < 0) break;
    usleep(10000);
  }
  EXPECT_EQ(r, -1);
  const std::string reason = SocketLastFailure().text;
  EXPECT_TRUE(reason == "Connection reset by peer" || reason == "Broken pipe") << reason;
  SocketClose(s);
}

TEST(SocketConnect, SeveralConnectsAreWaitedOnTogether) {
  testing_support::LoopbackListener listener;
  testing_support::UnansweredConnects silent;
  ASSERT_TRUE(silent.Full());
  const uint16_t ports[] = {listener.Port(), testing_support::RefusedPort(), silent.Port()};
  std::vector<SocketHandle> sockets;
  for (uint16_t port : ports) {
    sockets.push_back(SocketCreate(true));
    ASSERT_TRUE(SocketSetBlocking(sockets.back(), false));
    ASSERT_EQ(SocketConnectStart(sockets.back(), 0x7F000001, port), ConnectStart::InProgress);
  }
  // Wait until the two that can finish have finished; the silent one never does.
  std::vector<ConnectProgress> progress(3, ConnectProgress::InProgress);
  std::vector<ConnectProgress> seen(3, ConnectProgress::InProgress);
  std::vector<LinkFailure> failures;
  std::vector<std::string> reasons(3);
  const auto t0 = std::chrono::steady_clock::now();
  while ((seen[0] == ConnectProgress::InProgress || seen[1] == ConnectProgress::InProgress) &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
    SocketWaitConnects(sockets, 500, progress, &failures);
    for (size_t i = 0; i < 3; ++i) {
      if (progress[i] != ConnectProgress::InProgress) seen[i] = progress[i];
      if (failures[i].Failed()) reasons[i] = failures[i].text;
    }
  }
  EXPECT_EQ(seen[0], ConnectProgress::Connected);
  EXPECT_EQ(seen[1], ConnectProgress::Failed);
  EXPECT_EQ(seen[2], ConnectProgress::InProgress);
  EXPECT_EQ(reasons, (std::vector<std::string>{"", "Connection refused", ""})) << "a reason for the failed one only";
  for (SocketHandle s : sockets) SocketClose(s);
}

namespace {
// A socket of the layer connected to a loopback peer, whose end is a plain descriptor.
struct Connection {
  Connection() {
    SocketConnectStart(socket, 0x7F000001, listener.Port());  // completes at once on loopback
    peer = listener.Accept();
  }
  ~Connection() {
    SocketClose(socket);
    if (peer >= 0) close(peer);
  }
  void ClosePeer(bool reset) {
    const linger zero{1, 0};
    if (reset) setsockopt(peer, SOL_SOCKET, SO_LINGER, &zero, sizeof zero);
    close(peer);
    peer = -1;
  }
  testing_support::LoopbackListener listener;
  SocketHandle socket = SocketCreate(true);
  int peer = -1;
};
}  // namespace

// What the peer did, for a look (no wait) and for a wait of 50 ms; what it sent is dropped.
TEST(SocketWatchPeer, TellsWhatThePeerDidAndDropsWhatItSent) {
  const struct Case {
    const char* what;
    std::function<void(Connection&)> peer;
    PeerState look, wait;
    const char* reason;
  } cases[] = {
      {"nothing", [](Connection&) {}, PeerState::Open, PeerState::Open, ""},
      {"bytes", [](Connection& c) { send(c.peer, "abc", 3, 0); }, PeerState::Open, PeerState::Open, ""},
      {"closed", [](Connection& c) { c.ClosePeer(false); }, PeerState::Closed, PeerState::Closed, ""},
      {"bytes, then closed",
       [](Connection& c) {
         send(c.peer, "abc", 3, 0);
         c.ClosePeer(false);
       },
       PeerState::Closed, PeerState::Closed, ""},
      {"reset", [](Connection& c) { c.ClosePeer(true); }, PeerState::Failed, PeerState::Failed,
       "Connection reset by peer"},
      // Bytes sent after the peer's close are answered by a reset, which only a wait sees
      // behind the end of file.
      {"closed, then reset what came after",
       [](Connection& c) {
         c.ClosePeer(false);
         SocketSend(c.socket, "x", 1);
       },
       PeerState::Closed, PeerState::Failed, "Broken pipe"},
  };
  for (const Case& c : cases) {
    for (const int timeoutMs : {0, 50}) {
      Connection connection;
      ASSERT_GE(connection.peer, 0);
      c.peer(connection);
      usleep(20000);  // what the peer did has arrived
      const auto t0 = std::chrono::steady_clock::now();
      const PeerState state = SocketWatchPeer(connection.socket, timeoutMs);
      const auto took = std::chrono::steady_clock::now() - t0;
      const std::string reason = state == PeerState::Failed ? SocketLastFailure().text : "";
      EXPECT_EQ(state, timeoutMs == 0 ? c.look : c.wait) << c.what << ", waiting " << timeoutMs << " ms";
      if (state == PeerState::Failed) {
        EXPECT_EQ(reason, c.reason) << c.what;
      } else {
        EXPECT_GE(took, std::chrono::milliseconds(timeoutMs)) << c.what << ": the wait ended early";
      }
      char left;
      if (state == PeerState::Open) {
        EXPECT_EQ(SocketReceive(connection.socket, &left, 1), 0) << c.what << ": bytes were left";
      }
    }
  }
}

TEST(SocketKeepAlive, ProbesAnIdlePeerAsAsked) {
  Connection connection;
  ASSERT_TRUE(SocketKeepAlive(connection.socket, 5, 1, 2));
  int on = 0, idle = 0, interval = 0, probes = 0;
  socklen_t size = sizeof on;
  getsockopt(connection.socket, SOL_SOCKET, SO_KEEPALIVE, &on, &size);
  getsockopt(connection.socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
  getsockopt(connection.socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &size);
  getsockopt(connection.socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, &size);
  EXPECT_EQ(std::vector<int>({on, idle, interval, probes}), std::vector<int>({1, 5, 1, 2}));
}
