#pragma once
// Ipv4Socket owns one IPv4 socket and sends on it within bounded waits.
#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace driver::link {

constexpr int kWritableWaitMs = 1000;  // per wait while sending

class Ipv4Socket {
 public:
  explicit Ipv4Socket(bool stream);
  virtual ~Ipv4Socket();
  Ipv4Socket(const Ipv4Socket&) = delete;
  Ipv4Socket& operator=(const Ipv4Socket&) = delete;

  void Close();
  bool SetBlocking(bool blocking);
  // Sends all bytes, waiting at most a second for writability each round.
  // Returns the number sent (fewer when a wait ran out), or -1 when a send fails.
  int32_t SendAll(const void* bytes, int32_t count, int32_t flags);
  // What became of the connection (see platform::SocketWatchPeer); what the peer sent is
  // dropped, and the reason kept when it failed.
  platform::PeerState WatchPeer(int timeoutMs);
  bool IsValid() const { return socket_ != platform::kInvalidSocket; }
  // The last failure here (a send that ran out of time counts as timed out); nothing while
  // none has happened.
  const platform::LinkFailure& LastFailure() const { return lastFailure_; }

 protected:
  // Keeps the reason of the socket call that just failed.
  void NoteFailure() { lastFailure_ = platform::SocketLastFailure(); }

  platform::SocketHandle socket_;
  platform::LinkFailure lastFailure_;
};

}  // namespace driver::link
