#include "tests/support/test_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/accounts_lock.h"

namespace testing_support {
namespace {

// useradd and userdel lock the user database; a tool of another program doing the same makes
// them fail for a moment (the tests' own take turns).
bool RunRetrying(const std::string& command) {
  const AccountsLock turn(AccountsLock::Use::Machine);
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

TestUser::TestUser() {
  if (geteuid() != 0) {
    why_ = "a second user needs root to make";
    return;
  }
  name_ = "vlt" + std::to_string(getpid());
  if (getpwnam(name_.c_str()) == nullptr &&
      !RunRetrying("useradd --system --user-group --no-create-home --shell /usr/sbin/nologin " + name_ +
                   " >/dev/null 2>&1")) {
    why_ = "useradd failed";
    name_.clear();
    return;
  }
  const passwd* pw = getpwnam(name_.c_str());
  if (pw == nullptr) {
    why_ = "the new user is not found";
    return;
  }
  uid_ = pw->pw_uid;
  gid_ = pw->pw_gid;
  ok_ = true;
}

TestUser::~TestUser() {
  if (!name_.empty()) RunRetrying("userdel " + name_ + " >/dev/null 2>&1");
}

int TestUser::RunAs(const std::function<int()>& body) const {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0) _exit(125);
    _exit(body());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TestUser::RunAs(const std::function<int(std::string& told)>& body, std::string& told) const {
  told.clear();
  // Read once the child has ended: what it tells must fit the pipe (64 KiB), which a
  // message does.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  const int status = RunAs([&] {
    std::string text;
    const int result = body(text);
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(ends[1], text.data() + done, text.size() - done);
      if (n <= 0) return 126;
      done += static_cast<size_t>(n);
    }
    return result;
  });
  close(ends[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  return status;
}

int TestUser::PutOwnFile(const std::string& path, const std::string& content, mode_t mode) const {
  return RunAs([&] {
    const std::string made = path + ".new";
    const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && fchmod(fd, mode) == 0 &&
                    write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    if (fd >= 0) close(fd);
    return ok && rename(made.c_str(), path.c_str()) == 0 ? 0 : 1;
  });
}

}  // namespace testing_support
