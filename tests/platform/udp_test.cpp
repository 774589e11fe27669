// The UDP socket on loopback: what it receives, from whom, how whole, and that its port is
// its own. Broadcasts are tried only inside network namespaces (tests/discovery).
#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::UdpPeer;
using platform::UdpSocket;

// A port nobody holds right now, and a socket of the test's own to send to it from.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackPeer() { close(fd_); }

  uint16_t Port() const { return port_; }
  static uint16_t FreePort() {
    const LoopbackPeer probe;
    return probe.Port();
  }
  void SendTo(uint16_t port, const std::string& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST(UdpSocket, DatagramsComeWholeWithTheirSender) {
  const uint16_t port = LoopbackPeer::FreePort();
  UdpSocket udp;
  std::string error;
  ASSERT_TRUE(udp.Open(port, error)) << error;
  std::string datagram = "left over";
  UdpPeer from;
  EXPECT_EQ(udp.Receive(datagram, from, error), UdpSocket::Received::Nothing);
  EXPECT_FALSE(udp.WaitReadable(50));

  const LoopbackPeer peer;
  const std::string sizes[] = {std::string(35, '\x01'), std::string(), std::string(65507, '\xFF'),
                               std::string("\0\r\n\x1B", 4)};
  for (const std::string& bytes : sizes) peer.SendTo(port, bytes);
  for (const std::string& bytes : sizes) {
    ASSERT_TRUE(udp.WaitReadable(1000)) << bytes.size();
    ASSERT_EQ(udp.Receive(datagram, from, error), UdpSocket::Received::Datagram) << error;
    EXPECT_EQ(datagram, bytes);
    EXPECT_EQ(from.address, 0x7F000001u);
    EXPECT_EQ(from.port, peer.Port());
  }
  EXPECT_EQ(udp.Receive(datagram, from, error), UdpSocket::Received::Nothing);
}

TEST(UdpSocket, APortHeldElsewhereIsRefusedWithTheSystemsText) {
  const uint16_t port = LoopbackPeer::FreePort();
  UdpSocket first, second;
  std::string error;
  ASSERT_TRUE(first.Open(port, error)) << error;
  EXPECT_FALSE(second.Open(port, error));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  first.Close();
  EXPECT_TRUE(second.Open(port, error)) << error;
}

TEST(UdpSocket, NothingWorksBeforeOpening) {
  UdpSocket udp;
  std::string error, datagram;
  UdpPeer from;
  EXPECT_FALSE(udp.Broadcast("x", 1500, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(udp.Receive(datagram, from, error), UdpSocket::Received::Failed);
  EXPECT_FALSE(udp.WaitReadable(0));
  EXPECT_EQ(platform::DottedIPv4(0xC0A80045), "192.168.0.69");
}

}  // namespace
