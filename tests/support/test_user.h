#pragma once
// A second user of the system, for tests of what one user's action may do to another's
// files. Made with useradd under a name of this process's own, and removed with userdel
// when the object goes. Needs root: without it Ok() is false and the test skips.
#include <sys/types.h>

#include <functional>
#include <string>

namespace testing_support {

class TestUser {
 public:
  TestUser();
  ~TestUser();
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  bool Ok() const { return ok_; }
  // Why there is no user, when Ok() is false.
  const std::string& Why() const { return why_; }
  const std::string& Name() const { return name_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }

  // Runs `body` in a child process that has become this user (and its group only); the
  // body's return value is the child's exit status, -1 when the child did not exit.
  int RunAs(const std::function<int()>& body) const;
  // The same, and what the body put into its string comes back in `told`.
  int RunAs(const std::function<int(std::string& told)>& body, std::string& told) const;
  // As this user: a new file of its own with `content` and exactly `mode`, renamed over
  // `path` (in a directory the user may write), as another program puts a file in place.
  // 0 when it was done.
  int PutOwnFile(const std::string& path, const std::string& content, mode_t mode) const;

 private:
  bool ok_ = false;
  std::string why_;
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace testing_support
