#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/deadline.h"

namespace platform {
namespace {

// poll() over the descriptors until something happens or the time is up; an interrupted
// poll goes on for what is left of the time.
int PollUntil(pollfd* fds, size_t count, int timeoutMs) {
  const Deadline deadline = Deadline::After(timeoutMs < 0 ? 0 : timeoutMs);
  int r;
  do {
    r = poll(fds, count, deadline.MillisecondsLeft());
  } while (r < 0 && errno == EINTR);
  return r;
}

int PollOne(SocketHandle s, short events, int timeoutMs, short& revents) {
  pollfd pfd{s, events, 0};
  int r = PollUntil(&pfd, 1, timeoutMs);
  revents = pfd.revents;
  return r;
}

// Waits for one event of one socket; a wait that runs out is a time-out.
WaitResult WaitFor(SocketHandle socket, short events, int timeoutMs) {
  short revents = 0;
  const int r = PollOne(socket, events, timeoutMs, revents);
  if (r < 0) return WaitResult::Error;
  if (r == 0) {
    errno = ETIMEDOUT;
    return WaitResult::TimedOut;
  }
  if (revents & POLLNVAL) {
    errno = EBADF;
    return WaitResult::Error;
  }
  return WaitResult::Ready;
}

// A connect that woke a wait: 0 when connected (the socket reports no error), else why not.
int ConnectError(SocketHandle socket, short revents) {
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
  if (error != 0) return error;
  return (revents & POLLOUT) ? 0 : ENOTCONN;
}

}  // namespace

// POSIX sockets need no start.
bool EnsureSocketLibrary() { return true; }
bool RestartSocketLibrary() { return true; }
int SocketLibraryStarts() { return 0; }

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
  const int r = PollOne(socket, POLLOUT, timeoutMs, revents);
  if (r < 0) return false;
  if (r == 0) {
    errno = ETIMEDOUT;
    return false;
  }
  // A refused connection also wakes the wait; only a clean socket is connected.
  errno = ConnectError(socket, revents);
  return errno == 0;
}

void SocketWaitConnects(const std::vector<SocketHandle>& sockets, int timeoutMs,
                        std::vector<ConnectProgress>& progress, std::vector<LinkFailure>* failures) {
  std::vector<pollfd> fds(sockets.size());
  for (size_t i = 0; i < sockets.size(); ++i) fds[i] = pollfd{sockets[i], POLLOUT, 0};
  progress.assign(sockets.size(), ConnectProgress::InProgress);
  if (failures) failures->assign(sockets.size(), LinkFailure{});
  if (PollUntil(fds.data(), fds.size(), timeoutMs) <= 0) return;
  for (size_t i = 0; i < sockets.size(); ++i) {
    if (fds[i].revents == 0) continue;
    const int error = ConnectError(sockets[i], fds[i].revents);
    progress[i] = error == 0 ? ConnectProgress::Connected : ConnectProgress::Failed;
    if (error != 0 && failures) (*failures)[i] = SystemLinkFailure(error);
  }
}

WaitResult SocketWaitWritable(SocketHandle socket, int timeoutMs) {
  // POLLERR / POLLHUP: let the send itself report the failure.
  return WaitFor(socket, POLLOUT, timeoutMs);
}

WaitResult SocketWaitReadable(SocketHandle socket, int timeoutMs) {
  // POLLHUP / POLLERR: the receive reports the end.
  return WaitFor(socket, POLLIN, timeoutMs);
}

long SocketReceive(SocketHandle socket, void* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  ssize_t n;
  do {
    n = ::recv(socket, buffer, capacity, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  if (n == 0) errno = ENOTCONN;  // an orderly shutdown: the system reports nothing
  return -1;
}

PeerState SocketWatchPeer(SocketHandle socket, int timeoutMs) {
  const Deadline deadline = Deadline::After(timeoutMs < 0 ? 0 : timeoutMs);
  bool ended = false;
  char dropped[4096];
  for (;;) {
    // Read what has arrived, a bounded amount per look, so that a peer that floods cannot
    // hold a text up.
    for (int reads = 0; !ended && reads < 16; ++reads) {
      const ssize_t n = ::recv(socket, dropped, sizeof dropped, MSG_DONTWAIT);
      if (n > 0) continue;
      if (n == 0) {
        ended = true;
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        break;
      } else {
        return PeerState::Failed;
      }
    }
    if (deadline.Passed()) break;
    // After the end of file only an error can come, and poll reports one unasked.
    short revents = 0;
    const int r = PollOne(socket, ended ? 0 : POLLIN, deadline.MillisecondsLeft(), revents);
    if (r < 0) return PeerState::Failed;
    if (r == 0) break;
    if (revents & POLLNVAL) {
      errno = EBADF;
      return PeerState::Failed;
    }
    if (revents & POLLERR) {
      int error = 0;
      socklen_t len = sizeof error;
      if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return PeerState::Failed;
      if (error != 0) {
        errno = error;
        return PeerState::Failed;
      }
    }
    // Both sides over without an error: nothing more can come.
    if (ended && (revents & POLLHUP)) break;
  }
  return ended ? PeerState::Closed : PeerState::Open;
}

bool SocketKeepAlive(SocketHandle socket, int idleSeconds, int intervalSeconds, int probes) {
  const int on = 1;
  return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0 &&
         setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) == 0 &&
         setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0;
}

long SocketSend(SocketHandle socket, const void* bytes, size_t count) {
  ssize_t n;
  do {
    n = ::send(socket, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  return static_cast<long>(n);
}

LinkFailure SocketLastFailure() { return SystemLinkFailure(errno); }

LinkFailure SocketTimedOutFailure() { return SystemLinkFailure(ETIMEDOUT); }

}  // namespace platform
