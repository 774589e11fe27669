// The tool's UDP endpoint on port 1500, inside a namespace pair: what comes back to it and
// from whom, what reaches the found-device list, the search's pause, the computer's own
// addresses, and errors with the system's text.
#include "admin/core/discovery/discovery_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "admin/core/discovery/converter_search.h"
#include "admin/core/discovery/datagrams.h"
#include "admin/core/discovery/found_devices.h"
#include "platform/net_addresses.h"
#include "tests/discovery/hex_bytes.h"
#include "tests/discovery/namespace_pair.h"

namespace admin::discovery {
namespace {

using discovery_testing::Hex;
using discovery_testing::OnConverterSide;
using Clock = std::chrono::steady_clock;

const std::string kReport = Hex("02 00 00 00 00 01  00 00 00 00 00 00 00  45 00 A8 C0  00 00 00 00 00 00 00"
                                "80 25 00 33  00 00 00  00 FF FF FF");

// A UDP socket on port 1500 of the calling thread's namespace, as a converter holds one.
int ConverterSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kDiscoveryPort);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

void SendBroadcast(int fd, const std::string& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  to.sin_port = htons(kDiscoveryPort);
  EXPECT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(bytes.size()));
}

// The next datagram within timeoutMs, or nothing.
std::optional<std::string> Receive(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
  char buffer[2048];
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_INSIDE_NAMESPACE_PAIR();
    inside_ = true;
  }

  // What a window does when the socket wakes it: every datagram read, merged into the list.
  void ReadPending() {
    while (auto datagram = endpoint_.Receive()) {
      received_.push_back(*datagram);
      list_.HandleReport(*datagram);
    }
  }

  // Waits on the socket until `count` datagrams have come in, or two seconds have passed.
  void WaitForDatagrams(size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (received_.size() < count && Clock::now() < deadline) {
      endpoint_.Socket().WaitReadable(20);
      ReadPending();
    }
  }

  bool inside_ = false;
  std::vector<std::string> received_;
  FoundDeviceList list_;
  UdpDiscoveryEndpoint endpoint_;
};

TEST_F(EndpointTest, OwnProbesComeBackAndAreDropped) {
  if (!inside_) return;
  std::string error;
  ASSERT_TRUE(endpoint_.Open(error)) << error;
  ASSERT_TRUE(SearchConverters(endpoint_, [this] { ReadPending(); }, error)) << error;
  WaitForDatagrams(2);
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_EQ(received_[0], kFirstProbe);
  EXPECT_EQ(received_[1], kSecondProbe);
  EXPECT_TRUE(list_.Rows().empty());
}

TEST_F(EndpointTest, OnlyReportsReachTheList) {
  if (!inside_) return;
  std::string error;
  ASSERT_TRUE(endpoint_.Open(error)) << error;
  const std::vector<std::string> sent = {
      kReport.substr(0, 34),
      kReport + '\0',
      kReport + "\x01\x02\x03\x04\x05",  // 40 bytes, like the tool's own traffic
      "123456" + kReport.substr(6),
      std::string(),
      kReport,
  };
  std::thread converter([&] {
    OnConverterSide side;
    const int fd = ConverterSocket();
    for (const std::string& bytes : sent) SendBroadcast(fd, bytes);
    close(fd);
  });
  converter.join();
  WaitForDatagrams(sent.size());
  ASSERT_EQ(received_.size(), sent.size()) << "every datagram arrives; the list decides what counts";
  ASSERT_EQ(list_.Rows().size(), 1u);
  EXPECT_EQ(list_.Rows()[0].macText, "02 00 00 00 00 01 ");
  EXPECT_EQ(list_.Rows()[0].address, "192.168.0.69");
  EXPECT_EQ(list_.Rows()[0].mask, "255.255.255.0");
  EXPECT_EQ(list_.Rows()[0].serialSettings, 9600u << 8 | 0x33);
}

// Answers to the first probe are merged during the pause, before Search returns and
// before the second probe leaves.
TEST_F(EndpointTest, TheSearchMergesAnswersDuringItsPause) {
  if (!inside_) return;
  std::string error;
  ASSERT_TRUE(endpoint_.Open(error)) << error;
  std::promise<void> listening;
  std::promise<std::chrono::milliseconds> gap;
  std::thread converter([&] {
    OnConverterSide side;
    const int fd = ConverterSocket();
    listening.set_value();
    auto first = Receive(fd, 3000);
    const auto firstAt = Clock::now();
    if (first == kFirstProbe) SendBroadcast(fd, kReport);
    std::optional<std::string> next;
    do next = Receive(fd, 3000);  // skips the converter's own report coming back
    while (next && *next != kSecondProbe);
    gap.set_value(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - firstAt));
    close(fd);
  });
  listening.get_future().wait();
  const bool searched = SearchConverters(endpoint_, [this] { ReadPending(); }, error);
  const size_t rowsWhenSearchReturned = list_.Rows().size();
  converter.join();
  ASSERT_TRUE(searched) << error;
  EXPECT_EQ(rowsWhenSearchReturned, 1u);
  const auto pause = gap.get_future().get();
  EXPECT_GE(pause.count(), 280);
  EXPECT_LT(pause.count(), 2000);
}

TEST_F(EndpointTest, APortHeldByAnotherProgramIsReported) {
  if (!inside_) return;
  const int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kDiscoveryPort);
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string error;
  EXPECT_FALSE(endpoint_.Open(error));
  EXPECT_FALSE(endpoint_.IsOpen());
  EXPECT_NE(error.find("1500"), std::string::npos) << error;
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(SearchConverters(endpoint_, [this] { ReadPending(); }, error));
  EXPECT_FALSE(error.empty());
  close(other);
  EXPECT_TRUE(endpoint_.Open(error)) << error;
}

TEST_F(EndpointTest, AFailedSendIsReported) {
  if (!inside_) return;
  std::string error;
  ASSERT_TRUE(endpoint_.Open(error)) << error;
  // Without a default route there is no way to 255.255.255.255.
  ASSERT_EQ(std::system("ip route del default"), 0);
  EXPECT_FALSE(SearchConverters(endpoint_, [this] { ReadPending(); }, error));
  EXPECT_NE(error.find("255.255.255.255"), std::string::npos) << error;
  EXPECT_NE(error.find("unreachable"), std::string::npos) << error;
  EXPECT_FALSE(endpoint_.Socket().WaitReadable(100));
  EXPECT_TRUE(received_.empty());
}

// The sender's address and port come with every datagram, from the other side of the veth.
TEST_F(EndpointTest, TheSendersAddressComesWithTheDatagram) {
  if (!inside_) return;
  std::string error;
  ASSERT_TRUE(endpoint_.Open(error)) << error;
  std::thread converter([&] {
    OnConverterSide side;
    const int fd = ConverterSocket();
    SendBroadcast(fd, kReport);
    close(fd);
  });
  converter.join();
  ASSERT_TRUE(endpoint_.Socket().WaitReadable(2000));
  std::string datagram;
  platform::UdpPeer from;
  ASSERT_EQ(endpoint_.Socket().Receive(datagram, from, error), platform::UdpSocket::Received::Datagram) << error;
  EXPECT_EQ(datagram, kReport);
  EXPECT_EQ(platform::DottedIPv4(from.address), "10.250.0.2");
  EXPECT_EQ(from.port, kDiscoveryPort);
}

TEST_F(EndpointTest, TheToolSidesOwnAddresses) {
  if (!inside_) return;
  std::vector<std::string> seen;
  for (const auto& own : platform::OwnIPv4Addresses()) seen.push_back(own.address + (own.loopback ? " lo" : ""));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"10.250.0.1", "127.0.0.1 lo"}));
}

}  // namespace
}  // namespace admin::discovery
