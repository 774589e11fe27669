#include "driver/link/ipv4_socket.h"

namespace driver::link {

Ipv4Socket::Ipv4Socket(bool stream) : socket_(platform::SocketCreate(stream)) {
  if (socket_ == platform::kInvalidSocket) NoteFailure();
}

Ipv4Socket::~Ipv4Socket() { Close(); }

void Ipv4Socket::Close() {
  if (socket_ == platform::kInvalidSocket) return;
  platform::SocketClose(socket_);
  socket_ = platform::kInvalidSocket;
}

bool Ipv4Socket::SetBlocking(bool blocking) {
  return IsValid() && platform::SocketSetBlocking(socket_, blocking);
}

platform::PeerState Ipv4Socket::WatchPeer(int timeoutMs) {
  if (!IsValid()) return platform::PeerState::Closed;
  const platform::PeerState state = platform::SocketWatchPeer(socket_, timeoutMs);
  if (state == platform::PeerState::Failed) NoteFailure();
  return state;
}

int32_t Ipv4Socket::SendAll(const void* bytes, int32_t count, int32_t /*flags*/) {
  if (!IsValid()) return -1;
  const char* p = static_cast<const char*>(bytes);
  int32_t left = count > 0 ? count : 0;
  while (left > 0) {
    if (platform::SocketWaitWritable(socket_, kWritableWaitMs) != platform::WaitResult::Ready) {
      NoteFailure();
      break;
    }
    long sent = platform::SocketSend(socket_, p, static_cast<size_t>(left));
    if (sent < 0) {
      NoteFailure();
      return -1;
    }
    p += sent;
    left -= static_cast<int32_t>(sent);
  }
  return (count > 0 ? count : 0) - left;
}

}  // namespace driver::link
