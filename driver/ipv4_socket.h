#pragma once
// CZetSocket owns one IPv4 socket; CZetClientSocket connects it to a converter.
#include <cstdint>

#include "platform/socket.h"

namespace driver {

constexpr int kConnectWaitMs = 3000;   // a converter that does not answer
constexpr int kWritableWaitMs = 1000;  // per wait while sending

class CZetSocket {
 public:
  explicit CZetSocket(bool stream);
  virtual ~CZetSocket();
  CZetSocket(const CZetSocket&) = delete;
  CZetSocket& operator=(const CZetSocket&) = delete;

  void Close();
  bool SetBlocking(bool blocking);
  // Sends all bytes, waiting at most a second for writability each round.
  // Returns the number sent (fewer when a wait ran out), or -1 when a send fails.
  int32_t SendAll(const void* bytes, int32_t count, int32_t flags);
  bool IsValid() const { return socket_ != platform::kInvalidSocket; }

 protected:
  platform::SocketHandle socket_;
};

class CZetClientSocket : public CZetSocket {
 public:
  CZetClientSocket() : CZetSocket(true) {}
  // 0 connected; -1 the host cannot be resolved; 2 not connected within 3 seconds
  // (looking a host name up counts against them).
  int32_t Connect(const char* host, int32_t tcpPort);

  // The connect in two halves, so that a reload can wait on many together.
  // Starts connecting to a resolved IPv4 address (host byte order), without waiting.
  platform::ConnectStart StartConnect(uint32_t address, int32_t tcpPort);
  platform::SocketHandle Handle() const { return socket_; }
};

}  // namespace driver
