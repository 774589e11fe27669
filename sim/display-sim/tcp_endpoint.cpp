#include "sim/display-sim/tcp_endpoint.h"

#include "sim/common/standin_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace display_sim {

std::unique_ptr<TcpEndpoint> TcpEndpoint::Listen(int port, std::string& error) {
  int boundPort = 0;
  const int fd = standin::ListenOnLoopback(port, boundPort, error);
  if (fd < 0) return nullptr;
  // A converter holds a few kilobytes, not what a computer's socket takes: a display that
  // stops reading backs its sender up as soon as one behind a converter would.
  const int converterBuffer = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &converterBuffer, sizeof converterBuffer);
  return std::unique_ptr<TcpEndpoint>(new TcpEndpoint(fd, boundPort));
}

TcpEndpoint::~TcpEndpoint() {
  DropClient();
  close(listener_);
}

std::string TcpEndpoint::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<pollfd> TcpEndpoint::PollSet() {
  std::vector<pollfd> set{pollfd{listener_, POLLIN, 0}};
  if (client_ >= 0) set.push_back(pollfd{client_, POLLIN, 0});
  return set;
}

void TcpEndpoint::DropClient() {
  if (client_ >= 0) close(client_);
  client_ = -1;
}

LineInput TcpEndpoint::Service(const std::vector<pollfd>& ready) {
  LineInput input;
  for (const pollfd& p : ready) {
    if (p.revents == 0) continue;
    if (p.fd == client_) {
      char buffer[4096];
      ssize_t n = recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) input.bytes.append(buffer, static_cast<size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR)) DropClient();
    }
  }
  // Accept last, so that bytes of the old client read above still count.
  for (const pollfd& p : ready) {
    if (p.fd != listener_ || p.revents == 0) continue;
    int fresh = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fresh < 0) continue;
    DropClient();
    client_ = fresh;
  }
  return input;
}

void TcpEndpoint::Write(std::string_view bytes) {
  size_t done = 0;
  while (client_ >= 0 && done < bytes.size()) {
    ssize_t n = send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
}

}  // namespace display_sim
