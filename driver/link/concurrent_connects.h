#pragma once
// The TCP connects of a reload, waited on together and within one deadline, so that
// converters that do not answer cost one connect bound, however many displays wait on them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/link/tcp_client_socket.h"

namespace driver::link {

// The text of a display whose connect the reload's deadline left untried (NotTried); it
// connects at its first text instead, as any display whose open failed.
inline constexpr char kReloadDeadlinePassed[] = "not tried: the reload's deadline had passed";

// Where one connect goes.
struct ConnectTarget {
  std::string host;
  int32_t tcpPort = 0;
};

// Takes what became of each connect (by its place in the targets) as soon as it is known,
// so that a connection not kept is closed before the next connect to its converter starts.
class ConnectOutcomes {
 public:
  virtual ~ConnectOutcomes() = default;
  virtual void Connected(size_t target, std::unique_ptr<TcpClientSocket> socket) = 0;
  virtual void Failed(size_t target, platform::LinkFailure failure) = 0;
};

// Connects to each target once, as TcpClientSocket::Connect would, and tells `outcomes`
// of every one. The name lookups and the connects share one deadline, 3 s after they
// begin, however the targets are spread over converters: connects to the same converter
// (address and port) take turns, in order, since a converter serves one client. A connect
// that began with the reload and is not answered by then has timed out (NoAnswer); every
// other target not connected by then was not tried (NotTried, kReloadDeadlinePassed). A name
// without an address is NameNotFound.
void ConnectTogether(const std::vector<ConnectTarget>& targets, ConnectOutcomes& outcomes);

}  // namespace driver::link
