#include "platform/notify.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime_dir.h"

namespace platform {

namespace {

bool SocketAddress(const std::string& name, sockaddr_un& address, std::string& path, std::string& error) {
  std::string dir;
  if (!UserRuntimeDirectory(dir, error)) return false;
  path = dir + "/" + name;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    error = path + ": path too long for a local socket";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A socket file whose receiver has ended refuses connections; a living one accepts them.
bool ReceiverAlive(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool alive = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return alive;
}

// Descriptors that a sender passed along must not stay open in the receiver.
void CloseReceivedDescriptors(msghdr& msg) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      close(fd);
    }
  }
}

bool SentBySameUser(msghdr& msg) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
      ucred cred;
      std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
      return cred.uid == geteuid();
    }
  }
  return false;
}

}  // namespace

NotifyReceiver::~NotifyReceiver() { Close(); }

bool NotifyReceiver::Open(const std::string& name, std::string& error) {
  Close();
  sockaddr_un address;
  std::string path;
  if (!SocketAddress(name, address, path, error)) return false;

  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = path + ": exists and is not a socket";
      return false;
    }
    if (ReceiverAlive(address)) {
      error = path + ": another receiver is running";
      return false;
    }
    unlink(path.c_str());
  }

  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const int on = 1;
  // Credentials must be on before the first datagram can arrive.
  if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || lstat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

void NotifyReceiver::Close() {
  if (fd_ < 0) return;
  struct stat st {};
  // Only our own socket file goes; a later receiver may have replaced it.
  if (lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
}

std::vector<NotifyMessage> NotifyReceiver::ReadPending(std::size_t limit) {
  std::vector<NotifyMessage> messages;
  for (std::size_t n = 0; fd_ >= 0 && n < limit; ++n) {
    char data[kNotifyMessageSize + 1];
    iovec iov{data, sizeof data};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(fd_, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;  // nothing more waiting (or the socket failed; the caller's watch ends it)
    }
    CloseReceivedDescriptors(msg);
    if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || !SentBySameUser(msg)) continue;
    if (auto m = DecodeNotifyMessage(std::string_view(data, static_cast<size_t>(got)))) messages.push_back(*m);
  }
  return messages;
}

bool SendNotify(const std::string& name, const NotifyMessage& message, std::string& error) {
  sockaddr_un address;
  std::string path;
  if (!SocketAddress(name, address, path, error)) return false;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const std::string bytes = EncodeNotifyMessage(message);
  const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int err = errno;
  close(fd);
  if (sent != static_cast<ssize_t>(bytes.size())) {
    error = path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace platform

namespace platform {

void* NotifyReceiver::ApplicationWindow() const { return nullptr; }

}  // namespace platform
