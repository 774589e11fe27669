#include "driver/link/tcp_client_socket.h"

#include "platform/deadline.h"
#include "platform/socket_resolve.h"

namespace driver::link {

platform::ConnectStart TcpClientSocket::StartConnect(uint32_t address, int32_t tcpPort) {
  if (!IsValid()) return platform::ConnectStart::Failed;
  // A port number outside 1..65535 would be cut to another port: refuse it.
  if (tcpPort <= 0 || tcpPort > 65535) {
    lastFailure_ = platform::InvalidArgumentFailure();
    return platform::ConnectStart::Failed;
  }
  SetBlocking(false);
  const platform::ConnectStart start = platform::SocketConnectStart(socket_, address, static_cast<uint16_t>(tcpPort));
  if (start == platform::ConnectStart::Failed) NoteFailure();
  return start;
}

void TcpClientSocket::KeepAlive() {
  // Best effort: without probes the connection still works, and a reset that answers a
  // text is still noticed after it.
  if (IsValid()) platform::SocketKeepAlive(socket_, kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds, kKeepAliveProbes);
}

bool TcpClientSocket::Connect(const char* host, int32_t tcpPort) {
  // One bound for the whole connect, the lookup of a name included.
  const platform::Deadline deadline = platform::Deadline::After(kConnectWaitMs);
  uint32_t address = 0;
  if (host == nullptr) {
    lastFailure_ = platform::InvalidArgumentFailure();
    return false;
  }
  std::string notFound;
  if (!platform::ResolveIPv4(host, address, deadline, &notFound)) {
    lastFailure_ = {platform::LinkFailureKind::NameNotFound, std::move(notFound)};
    return false;
  }
  switch (StartConnect(address, tcpPort)) {
    case platform::ConnectStart::Connected:
      return true;
    case platform::ConnectStart::Failed:
      return false;
    case platform::ConnectStart::InProgress:
      break;
  }
  SetBlocking(true);
  if (platform::SocketWaitConnected(socket_, deadline.MillisecondsLeft())) return true;
  NoteFailure();
  return false;
}

}  // namespace driver::link
