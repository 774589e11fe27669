#include "tests/support/own_sockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace testing_support {

int OwnSocketConnectedTo(uint16_t port) {
  DIR* fds = opendir("/proc/self/fd");
  int found = -1;
  while (dirent* entry = fds != nullptr && found < 0 ? readdir(fds) : nullptr) {
    const int fd = std::atoi(entry->d_name);
    struct stat st;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (fd > 2 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) &&
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
        ntohs(peer.sin_port) == port && ntohl(peer.sin_addr.s_addr) == INADDR_LOOPBACK)
      found = fd;
  }
  if (fds != nullptr) closedir(fds);
  return found;
}

bool ShrinkSendBufferOfSocketConnectedTo(uint16_t port) {
  const int fd = OwnSocketConnectedTo(port);
  const int smallest = 1;  // the system rounds it up to its minimum
  return fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest) == 0;
}

}  // namespace testing_support
