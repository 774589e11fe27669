#include "sim/common/standin_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/file_read.h"

namespace standin {

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const long long left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, 60000)));
    if (r > 0) return !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
    if (r == 0 || errno != EINTR || left <= 0) return false;
  }
}

int ListenOnLoopback(int port, int& boundPort, std::string& error) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  boundPort = ntohs(address.sin_port);
  return fd;
}

bool ReadFlashFile(const std::string& path, std::string& flash, std::string& error) {
  constexpr std::size_t kMaxFlashFile = 1024 * 1024;
  return platform::ReadRegularFile(path, kMaxFlashFile, flash, error) == platform::FileReadStatus::Read;
}

}  // namespace standin
