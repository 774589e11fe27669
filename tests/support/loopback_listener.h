#pragma once
// A TCP listener on 127.0.0.1 standing in for a converter in TCP-server mode.
#include <cstdint>
#include <string>

namespace testing_support {

class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = 8);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t Port() const { return port_; }
  // Accepts one connection; -1 when none came within the time.
  int Accept(int timeoutMs = 2000);
  void Close();

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Reads from a connected socket until `count` bytes arrived, the peer closed, or time ran out.
std::string ReadSocket(int fd, size_t count, int timeoutMs = 2000);
// True when the peer closed the connection within the time.
bool PeerClosed(int fd, int timeoutMs);
// A loopback port on which nothing listens (connections are refused).
uint16_t RefusedPort();

}  // namespace testing_support
