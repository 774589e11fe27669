#include "tests/support/connection_recorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

ConnectionRecorder::ConnectionRecorder() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener_, 512) != 0)
    throw std::runtime_error("cannot listen on loopback");
  socklen_t len = sizeof sa;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  server_ = std::thread([this] { Serve(); });
}

ConnectionRecorder::~ConnectionRecorder() {
  Stop(0);
  close(listener_);
}

std::vector<std::string> ConnectionRecorder::Stop(int timeoutMs) {
  if (server_.joinable()) {
    stopBy_ = NowMs() + timeoutMs;
    stopping_ = true;
    server_.join();
  }
  std::lock_guard lock(mutex_);
  return connections_;
}

void ConnectionRecorder::Serve() {
  struct Open {
    int fd;
    size_t index;
  };
  std::vector<Open> open;
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign(1, pollfd{listener_, POLLIN, 0});
    for (const Open& o : open) fds.push_back(pollfd{o.fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), 20);
    if (ready == 0 && stopping_ && open.empty()) break;  // nothing waits and nothing is open
    if (stopping_ && NowMs() >= stopBy_) break;
    std::vector<Open> still;
    for (size_t i = 0; i < open.size(); ++i) {
      if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        still.push_back(open[i]);
        continue;
      }
      char buffer[4096];
      const ssize_t n = recv(open[i].fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        std::lock_guard lock(mutex_);
        connections_[open[i].index].append(buffer, static_cast<size_t>(n));
        still.push_back(open[i]);
      } else {
        close(open[i].fd);
      }
    }
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard lock(mutex_);
        still.push_back({fd, connections_.size()});
        connections_.emplace_back();
      }
    }
    open = std::move(still);
  }
  for (const Open& o : open) close(o.fd);
}

}  // namespace testing_support
