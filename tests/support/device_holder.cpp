#include "tests/support/device_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

DeviceHolder::DeviceHolder(const std::string& device, const std::string& name) {
  int ready[2], release[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    close(release[1]);  // so that the test's close of its end ends the wait below
    prctl(PR_SET_NAME, name.c_str());
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool held = fd >= 0 && ioctl(fd, TIOCEXCL) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    const char c = held ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    char wait;
    (void)!read(release[0], &wait, 1);
    if (fd >= 0) ioctl(fd, TIOCNXCL);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char c = 0;
  holds_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == '1';
  close(ready[0]);
}

DeviceHolder::~DeviceHolder() {
  if (release_ >= 0) close(release_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

}  // namespace testing_support
