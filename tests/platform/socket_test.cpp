#include "platform/socket.h"
#include "platform/socket_resolve.h"

#include <gtest/gtest.h>

#include <chrono>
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
  EXPECT_EQ(SocketLastError(), "Connection refused") << "the system's reason, asked right after";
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
  const std::string reason = SocketLastError();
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
  std::vector<std::string> failures, reasons(3);
  const auto t0 = std::chrono::steady_clock::now();
  while ((seen[0] == ConnectProgress::InProgress || seen[1] == ConnectProgress::InProgress) &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
    SocketWaitConnects(sockets, 500, progress, &failures);
    for (size_t i = 0; i < 3; ++i) {
      if (progress[i] != ConnectProgress::InProgress) seen[i] = progress[i];
      if (!failures[i].empty()) reasons[i] = failures[i];
    }
  }
  EXPECT_EQ(seen[0], ConnectProgress::Connected);
  EXPECT_EQ(seen[1], ConnectProgress::Failed);
  EXPECT_EQ(seen[2], ConnectProgress::InProgress);
  EXPECT_EQ(reasons, (std::vector<std::string>{"", "Connection refused", ""})) << "a reason for the failed one only";
  for (SocketHandle s : sockets) SocketClose(s);
}
