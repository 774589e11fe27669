#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime_dir.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Outcome InstanceLock::Acquire(const std::string& name, std::string& error) {
  if (fd_ >= 0) return Outcome::Acquired;
  std::string dir;
  if (!UserRuntimeDirectory(dir, error)) return Outcome::Failed;
  const std::string path = dir + "/" + name + ".lock";
  // The file stays when the holder ends: removing it would let two starts lock two
  // different files of the same name.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return Outcome::HeldElsewhere;
    error = path + ": " + std::strerror(err);
    return Outcome::Failed;
  }
  fd_ = fd;
  return Outcome::Acquired;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace platform
