#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<int> starts{0};
}  // namespace

void SocketLibraryStart() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);  // the answer is not examined: a failure shows at the first socket
  ++starts;
}

void SocketLibraryStop() {
  WSACleanup();
  --starts;
}

int SocketLibraryStarts() { return starts.load(); }

SocketHandle SocketCreate(bool stream) {
  SOCKET s = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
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

bool SocketWaitConnected(SocketHandle socket, int timeoutMs) {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(static_cast<SOCKET>(socket), &writable);
  FD_SET(static_cast<SOCKET>(socket), &failed);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  int r = select(0, nullptr, &writable, &failed, &tv);
  return r > 0 && FD_ISSET(static_cast<SOCKET>(socket), &writable);
}

WaitResult SocketWaitWritable(SocketHandle socket, int timeoutMs) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(static_cast<SOCKET>(socket), &writable);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  int r = select(0, nullptr, &writable, nullptr, &tv);
  if (r < 0) return WaitResult::Error;
  return r == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

WaitResult SocketWaitReadable(SocketHandle socket, int timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(static_cast<SOCKET>(socket), &readable);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  int r = select(0, &readable, nullptr, nullptr, &tv);
  if (r < 0) return WaitResult::Error;
  return r == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

long SocketReceive(SocketHandle socket, void* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  // A socket in blocking mode would wait here: ask first whether anything is waiting.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(static_cast<SOCKET>(socket), &readable);
  timeval none{0, 0};
  int ready = select(0, &readable, nullptr, nullptr, &none);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  int n = ::recv(static_cast<SOCKET>(socket), static_cast<char*>(buffer), static_cast<int>(capacity), 0);
  if (n > 0) return n;
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  return -1;  // orderly shutdown (0) or an error
}

long SocketSend(SocketHandle socket, const void* bytes, size_t count) {
  int n = ::send(static_cast<SOCKET>(socket), static_cast<const char*>(bytes), static_cast<int>(count), 0);
  if (n == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  return n;
}

bool ResolveIPv4(const std::string& host, uint32_t& address) {
  unsigned long a = inet_addr(host.c_str());
  if (a != INADDR_NONE || host == "255.255.255.255") {
    address = ntohl(a);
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
