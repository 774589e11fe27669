#include "tests/support/stalled_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/loopback_listener.h"

namespace testing_support {
namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// A listening socket on a free loopback port; `receiveBuffer` > 0 is set before listen,
// so that accepted connections inherit it.
int Listen(int backlog, int receiveBuffer, uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa = Loopback(0);
  if (fd < 0) throw std::runtime_error("socket");
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  port = ntohs(sa.sin_port);
  return fd;
}

int AcceptWithin(int listener, int timeoutMs) {
  pollfd pfd{listener, POLLIN, 0};
  if (poll(&pfd, 1, timeoutMs) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

}  // namespace

UnansweredConnects::UnansweredConnects() {
  listener_ = Listen(0, 0, port_);
  const sockaddr_in sa = Loopback(port_);
  // Connect until one hangs: then the queue is full.
  for (int i = 0; i < 16 && !full_; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    fillers_.push_back(fd);
    pollfd pfd{fd, POLLOUT, 0};
    full_ = poll(&pfd, 1, 300) == 0;
  }
}

UnansweredConnects::~UnansweredConnects() {
  for (int fd : fillers_) close(fd);
  if (listener_ >= 0) close(listener_);
}

void UnansweredConnects::ComeBack() {
  for (int fd : fillers_) close(fd);
  fillers_.clear();
  for (int fd; (fd = AcceptWithin(listener_, 200)) >= 0;) close(fd);
  full_ = false;
}

int UnansweredConnects::Accept(int timeoutMs) { return AcceptWithin(listener_, timeoutMs); }

NonReadingConverter::NonReadingConverter() { listener_ = Listen(1, 4096, port_); }

NonReadingConverter::~NonReadingConverter() {
  if (peer_ >= 0) close(peer_);
  if (listener_ >= 0) close(listener_);
}

bool NonReadingConverter::Accept(int timeoutMs) {
  if (peer_ >= 0) close(peer_);
  peer_ = AcceptWithin(listener_, timeoutMs);
  return peer_ >= 0;
}

std::string NonReadingConverter::Drain(int quietMs) {
  std::string all;
  for (;;) {
    const std::string got = ReadSocket(peer_, 65536, quietMs);
    if (got.empty()) return all;
    all += got;
  }
}

std::string NonReadingConverter::Read(size_t count, int timeoutMs) { return ReadSocket(peer_, count, timeoutMs); }

}  // namespace testing_support
