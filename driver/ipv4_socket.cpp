#include "driver/ipv4_socket.h"

#include <string>

#include "platform/deadline.h"
#include "platform/socket_resolve.h"

namespace driver {

CZetSocket::CZetSocket(bool stream) : socket_(platform::SocketCreate(stream)) {}

CZetSocket::~CZetSocket() { Close(); }

void CZetSocket::Close() {
  if (socket_ == platform::kInvalidSocket) return;
  platform::SocketClose(socket_);
  socket_ = platform::kInvalidSocket;
}

bool CZetSocket::SetBlocking(bool blocking) {
  return IsValid() && platform::SocketSetBlocking(socket_, blocking);
}

int32_t CZetSocket::SendAll(const void* bytes, int32_t count, int32_t /*flags*/) {
  if (!IsValid()) return -1;
  const char* p = static_cast<const char*>(bytes);
  int32_t left = count > 0 ? count : 0;
  while (left > 0) {
    if (platform::SocketWaitWritable(socket_, kWritableWaitMs) != platform::WaitResult::Ready) break;
    long sent = platform::SocketSend(socket_, p, static_cast<size_t>(left));
    if (sent < 0) return -1;
    p += sent;
    left -= static_cast<int32_t>(sent);
  }
  return (count > 0 ? count : 0) - left;
}

platform::ConnectStart CZetClientSocket::StartConnect(uint32_t address, int32_t tcpPort) {
  // A port number outside 1..65535 would be cut to another port: refuse it.
  if (!IsValid() || tcpPort <= 0 || tcpPort > 65535) return platform::ConnectStart::Failed;
  SetBlocking(false);
  return platform::SocketConnectStart(socket_, address, static_cast<uint16_t>(tcpPort));
}

int32_t CZetClientSocket::Connect(const char* host, int32_t tcpPort) {
  // One bound for the whole connect, the lookup of a name included.
  const platform::Deadline deadline = platform::Deadline::After(kConnectWaitMs);
  uint32_t address = 0;
  if (host == nullptr || !platform::ResolveIPv4(host, address, deadline)) return -1;
  switch (StartConnect(address, tcpPort)) {
    case platform::ConnectStart::Connected:
      return 0;
    case platform::ConnectStart::Failed:
      return 2;
    case platform::ConnectStart::InProgress:
      break;
  }
  SetBlocking(true);
  return platform::SocketWaitConnected(socket_, deadline.MillisecondsLeft()) ? 0 : 2;
}

}  // namespace driver
