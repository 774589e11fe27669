#include "platform/udp.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/system_error.h"

namespace platform {
namespace {
// Larger than any UDP payload, so that a datagram is never cut and its length is its own.
constexpr int kLargestDatagram = 65536;

SOCKET Native(SocketHandle handle) { return static_cast<SOCKET>(handle); }
std::string LastSocketError() { return SystemErrorText(static_cast<unsigned long>(WSAGetLastError())); }
}  // namespace

UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Open(uint16_t port, std::string& error) {
  Close();
  // The socket layer starts the socket library for this module on its first socket.
  if (!EnsureSocketLibrary()) {
    error = LastSocketError();
    return false;
  }
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSANOTINITIALISED && RestartSocketLibrary())
    s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    error = LastSocketError();
    return false;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  // The port is ours alone: no other socket may bind it beside this one, not even with
  // SO_REUSEADDR.
  const BOOL on = TRUE;
  u_long nonBlocking = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      ioctlsocket(s, FIONBIO, &nonBlocking) != 0 ||
      bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = LastSocketError();
    closesocket(s);
    return false;
  }
  socket_ = static_cast<SocketHandle>(s);
  return true;
}

void UdpSocket::Close() {
  if (socket_ == kInvalidSocket) return;
  closesocket(Native(socket_));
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
  const int sent = ::sendto(Native(socket_), bytes.data(), static_cast<int>(bytes.size()), 0,
                            reinterpret_cast<sockaddr*>(&to), sizeof to);
  if (sent == SOCKET_ERROR) {
    error = LastSocketError();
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
    int length = sizeof sender;
    const int n = ::recvfrom(Native(socket_), datagram.data(), kLargestDatagram, 0,
                             reinterpret_cast<sockaddr*>(&sender), &length);
    if (n != SOCKET_ERROR) {
      datagram.resize(static_cast<size_t>(n));
      from.address = ntohl(sender.sin_addr.s_addr);
      from.port = ntohs(sender.sin_port);
      return Received::Datagram;
    }
    const int code = WSAGetLastError();
    // A refusal reported for an earlier send is no datagram; what waits behind it still counts.
    if (code == WSAECONNRESET) continue;
    datagram.clear();
    if (code == WSAEWOULDBLOCK) return Received::Nothing;
    error = SystemErrorText(static_cast<unsigned long>(code));
    return Received::Failed;
  }
}

bool UdpSocket::WaitReadable(int timeoutMs) {
  if (!IsOpen()) return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Native(socket_), &readable);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  return select(0, &readable, nullptr, nullptr, &tv) == 1;
}

}  // namespace platform
