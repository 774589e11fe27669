#pragma once
// The system's user and group database is locked by useradd, usermod, userdel, groupadd and
// delgroup while they change it, and a second one at that moment fails at once. Tests change
// it on the machine (a second user) and inside throwaway roots, whose /etc lies over the
// machine's and so sees the machine's lock files. They take turns through this lock: a change
// on the machine holds it alone; commands inside throwaway roots share it, since one root
// never sees another's lock files.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace testing_support {

class AccountsLock {
 public:
  enum class Use { Machine, ThrowawayRoot };

  explicit AccountsLock(Use use) {
    fd_ = open("/tmp/vorlancd-tests-accounts.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      while (flock(fd_, use == Use::Machine ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~AccountsLock() {
    if (fd_ >= 0) close(fd_);
  }
  AccountsLock(const AccountsLock&) = delete;
  AccountsLock& operator=(const AccountsLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace testing_support
