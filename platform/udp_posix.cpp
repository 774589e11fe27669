#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace platform {
namespace {
// Larger than any UDP payload, so that a datagram is never cut and its length is its own.
constexpr size_t kLargestDatagram = 65536;
}  // namespace

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Open(uint16_t port, std::string& error) {
  Close();
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  // No SO_REUSEADDR: the port is ours alone.
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = SystemErrorText(static_cast<unsigned long>(errno));
    ::close(fd);
    return false;
  }
  socket_ = fd;
  return true;
}

void UdpSocket::Close() {
  if (socket_ == kInvalidSocket) return;
  ::close(socket_);
  socket_ = kInvalidSocket;
}

bool UdpSocket::Broadcast(std::string_view bytes, uint16_t port, std::string& error) {
  if (!IsOpen()) {
    error = "the socket is not open";
    return false;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  ssize_t sent;
  do {
    sent = ::sendto(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    error = SystemErrorText(static_cast<unsigned long>(errno));
    return false;
  }
  if (static_cast<size_t>(sent) != bytes.size()) {
    error = "only " + std::to_string(sent) + " of " + std::to_string(bytes.size()) + " bytes sent";
    return false;
  }
  return true;
}

UdpSocket::Received UdpSocket::Receive(std::string& datagram, UdpPeer& from, std::string& error) {
  if (!IsOpen()) {
    error = "the socket is not open";
    return Received::Failed;
  }
  datagram.resize(kLargestDatagram);
  for (;;) {
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t n = ::recvfrom(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
    if (n >= 0) {
      datagram.resize(static_cast<size_t>(n));
      from.address = ntohl(sender.sin_addr.s_addr);
      from.port = ntohs(sender.sin_port);
      return Received::Datagram;
    }
    // A refusal reported for an earlier send is no datagram; what waits behind it still counts.
    if (errno == EINTR || errno == ECONNREFUSED) continue;
    datagram.clear();
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Received::Nothing;
    error = SystemErrorText(static_cast<unsigned long>(errno));
    return Received::Failed;
  }
}

bool UdpSocket::WaitReadable(int timeoutMs) {
  if (!IsOpen()) return false;
  pollfd p{socket_, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  return r == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace platform
