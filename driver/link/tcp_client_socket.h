#pragma once
// TcpClientSocket connects an IPv4 stream socket to a converter within a bound.
#include <cstdint>

#include "driver/link/ipv4_socket.h"

namespace driver::link {

constexpr int kConnectWaitMs = 3000;  // a converter that does not answer
// A kept connection to a converter that went away fails within 5 + 2 * 1 seconds of quiet.
constexpr int kKeepAliveIdleSeconds = 5;
constexpr int kKeepAliveIntervalSeconds = 1;
constexpr int kKeepAliveProbes = 2;

class TcpClientSocket : public Ipv4Socket {
 public:
  TcpClientSocket() : Ipv4Socket(true) {}
  // True when connected within 3 seconds (looking a host name up counts against them);
  // LastFailure() tells why not (a name the resolver does not find is NameNotFound).
  bool Connect(const char* host, int32_t tcpPort);

  // The connect in two halves, so that a reload can wait on many together.
  // Starts connecting to a resolved IPv4 address (host byte order), without waiting.
  platform::ConnectStart StartConnect(uint32_t address, int32_t tcpPort);
  platform::SocketHandle Handle() const { return socket_; }

  // Probes the converter while the connection is idle, so that one that went away, or
  // restarted and forgot it, shows as a failed connection before the next text.
  void KeepAlive();
};

}  // namespace driver::link
