#include "platform/socket.h"

#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/deadline.h"

namespace platform {
namespace {

// This module's own start of the library: nothing runs at load or unload (a DLL's entry
// point must not start or stop it), the first socket or lookup starts it.
std::mutex libraryMutex;  // constant-initialised: no code runs when the module loads
bool libraryStarted = false;
std::atomic<int> starts{0};

bool StartLibrary() {
  WSADATA data;
  if (const int error = WSAStartup(MAKEWORD(2, 2), &data); error != 0) {
    // WSAStartup answers its reason instead of leaving it.
    WSASetLastError(error);
    return false;
  }
  libraryStarted = true;
  ++starts;
  return true;
}

// An fd_set sized for any number of sockets: Winsock's set is a count followed by an
// array, and select() reads as many entries as the count says (64 is only the default).
class SocketSet {
 public:
  explicit SocketSet(size_t capacity)
      // Never smaller than the system's own fd_set; one more entry for the count, which is
      // no wider than a SOCKET.
      : storage_(new SOCKET[std::max<size_t>(capacity, FD_SETSIZE) + 1]()) {
    Set()->fd_count = 0;
  }
  fd_set* Set() { return reinterpret_cast<fd_set*>(storage_.get()); }
  void Add(SocketHandle s) { Set()->fd_array[Set()->fd_count++] = static_cast<SOCKET>(s); }
  bool Has(SocketHandle s) {
    for (u_int i = 0; i < Set()->fd_count; ++i)
      if (Set()->fd_array[i] == static_cast<SOCKET>(s)) return true;
    return false;
  }

 private:
  std::unique_ptr<SOCKET[]> storage_;
};

timeval Timeval(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

// Why a connect that a wait found failed: the socket's own error.
int ConnectError(SocketHandle socket) {
  int error = 0;
  int len = sizeof error;
  if (getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0)
    return WSAGetLastError();
  return error != 0 ? error : WSAENOTCONN;
}

}  // namespace

bool EnsureSocketLibrary() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  return libraryStarted || StartLibrary();
}

bool RestartSocketLibrary() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  return StartLibrary();
}

int SocketLibraryStarts() { return starts.load(); }

SocketHandle SocketCreate(bool stream) {
  if (!EnsureSocketLibrary()) return kInvalidSocket;
  SOCKET s = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSANOTINITIALISED) {
    // Someone else in the process stopped the library: start it again for ourselves.
    if (RestartSocketLibrary()) s = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
  }
  if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<SocketHandle>(s);
}

void SocketClose(SocketHandle socket) {
  if (socket != kInvalidSocket) ::closesocket(static_cast<SOCKET>(socket));
}

bool SocketSetBlocking(SocketHandle socket, bool blocking) {
  u_long nonBlocking = blocking ? 0 : 1;
  return ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &nonBlocking) == 0;
}

ConnectStart SocketConnectStart(SocketHandle socket, uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  if (::connect(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
    return ConnectStart::Connected;
  return WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::InProgress : ConnectStart::Failed;
}

void SocketWaitConnects(const std::vector<SocketHandle>& sockets, int timeoutMs,
                        std::vector<ConnectProgress>& progress, std::vector<LinkFailure>* failures) {
  progress.assign(sockets.size(), ConnectProgress::InProgress);
  if (failures) failures->assign(sockets.size(), LinkFailure{});
  if (sockets.empty()) return;
  // A connect that succeeds makes its socket writable; one that fails lands in the
  // exception set, not the writable one.
  SocketSet writable(sockets.size()), failed(sockets.size());
  for (SocketHandle s : sockets) {
    writable.Add(s);
    failed.Add(s);
  }
  timeval tv = Timeval(timeoutMs < 0 ? 0 : timeoutMs);
  if (select(0, nullptr, writable.Set(), failed.Set(), &tv) <= 0) return;
  for (size_t i = 0; i < sockets.size(); ++i) {
    if (failed.Has(sockets[i])) {
      progress[i] = ConnectProgress::Failed;
      if (failures) (*failures)[i] = SystemLinkFailure(ConnectError(sockets[i]));
    } else if (writable.Has(sockets[i])) {
      progress[i] = ConnectProgress::Connected;
    }
  }
}

bool SocketWaitConnected(SocketHandle socket, int timeoutMs) {
  std::vector<ConnectProgress> progress;
  SocketWaitConnects({socket}, timeoutMs, progress);
  if (progress[0] == ConnectProgress::InProgress) WSASetLastError(WSAETIMEDOUT);
  if (progress[0] == ConnectProgress::Failed) WSASetLastError(ConnectError(socket));
  return progress[0] == ConnectProgress::Connected;
}

WaitResult SocketWaitWritable(SocketHandle socket, int timeoutMs) {
  SocketSet writable(1);
  writable.Add(socket);
  timeval tv = Timeval(timeoutMs);
  int r = select(0, nullptr, writable.Set(), nullptr, &tv);
  if (r < 0) return WaitResult::Error;
  if (r == 0) WSASetLastError(WSAETIMEDOUT);
  return r == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

WaitResult SocketWaitReadable(SocketHandle socket, int timeoutMs) {
  SocketSet readable(1);
  readable.Add(socket);
  timeval tv = Timeval(timeoutMs);
  int r = select(0, readable.Set(), nullptr, nullptr, &tv);
  if (r < 0) return WaitResult::Error;
  if (r == 0) WSASetLastError(WSAETIMEDOUT);
  return r == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

long SocketReceive(SocketHandle socket, void* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  // A socket in blocking mode would wait here: ask first whether anything is waiting.
  const WaitResult waiting = SocketWaitReadable(socket, 0);
  if (waiting == WaitResult::Error) return -1;
  if (waiting == WaitResult::TimedOut) return 0;
  int n = ::recv(static_cast<SOCKET>(socket), static_cast<char*>(buffer), static_cast<int>(capacity), 0);
  if (n > 0) return n;
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  if (n == 0) WSASetLastError(WSAENOTCONN);  // an orderly shutdown: the system reports nothing
  return -1;
}

PeerState SocketWatchPeer(SocketHandle socket, int timeoutMs) {
  const Deadline deadline = Deadline::After(timeoutMs < 0 ? 0 : timeoutMs);
  const SOCKET s = static_cast<SOCKET>(socket);
  bool ended = false;
  int reads = 0;
  char dropped[4096];
  // A reset is an error of the receive on Windows and an error of the poll on Wine: both
  // are asked. The socket may be blocking, so it is received from only when ready.
  auto failed = [s] {
    int error = 0;
    int len = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len);
    WSASetLastError(error != 0 ? error : WSAECONNRESET);
    return PeerState::Failed;
  };
  for (;;) {
    // After the end of file the socket always reads as ready: it can only be looked at.
    WSAPOLLFD poll{s, POLLRDNORM, 0};
    if (WSAPoll(&poll, 1, ended ? 0 : deadline.MillisecondsLeft()) == SOCKET_ERROR) return PeerState::Failed;
    if (poll.revents & (POLLERR | POLLNVAL)) return failed();
    if (!ended && (poll.revents & (POLLRDNORM | POLLHUP))) {
      const int n = ::recv(s, dropped, sizeof dropped, 0);
      if (n == 0) ended = true;
      if (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) return PeerState::Failed;
      // Bounded reads past the deadline, so that a peer that floods cannot hold a text up.
      if (++reads < 16 || !deadline.Passed()) continue;
    }
    const int left = deadline.MillisecondsLeft();
    if (left <= 0) break;
    // Nothing can wait on a closed socket: sit the wait out and look once more.
    if (ended) Sleep(static_cast<DWORD>(left));
  }
  if (!ended) return PeerState::Open;
  if (::recv(s, dropped, sizeof dropped, 0) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)
    return PeerState::Failed;
  return PeerState::Closed;
}

bool SocketKeepAlive(SocketHandle socket, int idleSeconds, int intervalSeconds, int probes) {
  const SOCKET s = static_cast<SOCKET>(socket);
  tcp_keepalive values{};
  values.onoff = 1;
  values.keepalivetime = static_cast<ULONG>(idleSeconds) * 1000;
  values.keepaliveinterval = static_cast<ULONG>(intervalSeconds) * 1000;
  DWORD returned = 0;
  if (WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) != 0)
    return false;
  // TCP_KEEPCNT of Windows 10 (1703) and later, which not every SDK's headers name; older
  // systems refuse it and send their own ten probes.
  constexpr int kTcpKeepCount = 16;
  return setsockopt(s, IPPROTO_TCP, kTcpKeepCount, reinterpret_cast<const char*>(&probes), sizeof probes) == 0;
}

long SocketSend(SocketHandle socket, const void* bytes, size_t count) {
  int n = ::send(static_cast<SOCKET>(socket), static_cast<const char*>(bytes), static_cast<int>(count), 0);
  if (n == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  return n;
}

LinkFailure SocketLastFailure() { return SystemLinkFailure(WSAGetLastError()); }

LinkFailure SocketTimedOutFailure() { return SystemLinkFailure(WSAETIMEDOUT); }

}  // namespace platform
