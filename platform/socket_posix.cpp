#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {
std::atomic<int> starts{0};

int PollOne(SocketHandle s, short events, int timeoutMs, short& revents) {
  pollfd pfd{s, events, 0};
  int r;
  do {
    r = poll(&pfd, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  revents = pfd.revents;
  return r;
}
}  // namespace

// POSIX sockets need no start or stop; the hooks exist so the module's lifetime
// is the same on both systems.
void SocketLibraryStart() { ++starts; }
void SocketLibraryStop() { --starts; }
int SocketLibraryStarts() { return starts.load(); }

SocketHandle SocketCreate(bool stream) {
  return ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

void SocketClose(SocketHandle socket) {
  if (socket != kInvalidSocket) ::close(socket);
}

bool SocketSetBlocking(SocketHandle socket, bool blocking) {
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(socket, F_SETFL, flags) == 0;
}

ConnectStart SocketConnectStart(SocketHandle socket, uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return ConnectStart::Connected;
  return (errno == EINPROGRESS || errno == EINTR) ? ConnectStart::InProgress : ConnectStart::Failed;
}

bool SocketWaitConnected(SocketHandle socket, int timeoutMs) {
  short revents = 0;
  if (PollOne(socket, POLLOUT, timeoutMs, revents) <= 0) return false;
  // A refused connection also wakes the wait; only a clean socket is connected.
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return false;
  return error == 0 && (revents & POLLOUT);
}

WaitResult SocketWaitWritable(SocketHandle socket, int timeoutMs) {
  short revents = 0;
  int r = PollOne(socket, POLLOUT, timeoutMs, revents);
  if (r < 0) return WaitResult::Error;
  if (r == 0) return WaitResult::TimedOut;
  if (revents & POLLNVAL) return WaitResult::Error;
  // POLLERR / POLLHUP: let the send itself report the failure.
  return WaitResult::Ready;
}

WaitResult SocketWaitReadable(SocketHandle socket, int timeoutMs) {
  short revents = 0;
  int r = PollOne(socket, POLLIN, timeoutMs, revents);
  if (r < 0) return WaitResult::Error;
  if (r == 0) return WaitResult::TimedOut;
  if (revents & POLLNVAL) return WaitResult::Error;
  // POLLHUP / POLLERR: the receive reports the end.
  return WaitResult::Ready;
}

long SocketReceive(SocketHandle socket, void* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  ssize_t n;
  do {
    n = ::recv(socket, buffer, capacity, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return -1;  // orderly shutdown (0) or an error
}

long SocketSend(SocketHandle socket, const void* bytes, size_t count) {
  ssize_t n;
  do {
    n = ::send(socket, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  return static_cast<long>(n);
}

bool ResolveIPv4(const std::string& host, uint32_t& address) {
  in_addr a{};
  if (inet_aton(host.c_str(), &a) != 0) {
    address = ntohl(a.s_addr);
    return true;
  }
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return false;
  address = ntohl(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(res);
  return true;
}

}  // namespace platform
