#pragma once
// One UDP socket on a port of every local IPv4 address, allowed to broadcast: the
// converter search's endpoint. Receiving never blocks, so that a window's event loop can
// wake on the socket (Handle()) and read what has come; a program without an event loop
// waits with WaitReadable. Failures carry the system's own text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/socket.h"

namespace platform {

// Where a datagram came from: IPv4 address and port in host byte order.
struct UdpPeer {
  uint32_t address = 0;
  uint16_t port = 0;
};

// "192.168.0.69" for 0xC0A80045.
std::string DottedIPv4(uint32_t address);

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds `port` on every local IPv4 address for this socket alone: a port another
  // program holds is refused rather than shared, so that nobody else gets the answers.
  bool Open(uint16_t port, std::string& error);
  void Close();
  bool IsOpen() const { return socket_ != kInvalidSocket; }
  // The socket to watch for readability (QSocketNotifier, WSAAsyncSelect).
  SocketHandle Handle() const { return socket_; }

  // Sends the bytes to 255.255.255.255 at `port`, all of them or nothing.
  bool Broadcast(std::string_view bytes, uint16_t port, std::string& error);

  enum class Received { Datagram, Nothing, Failed };
  // The next datagram waiting, whole, with its sender; Nothing when none waits.
  Received Receive(std::string& datagram, UdpPeer& from, std::string& error);

  // Waits at most timeoutMs until a datagram waits; false when none came.
  bool WaitReadable(int timeoutMs);

 private:
  SocketHandle socket_ = kInvalidSocket;
};

}  // namespace platform
