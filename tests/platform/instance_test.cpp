#include "platform/instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/runtime_dir.h"
#include "tests/support/net_namespace.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_runtime_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

using platform::InstanceLock;

namespace {

// Every test gets a runtime directory of its own.
class InstanceLockTest : public ::testing::Test {
 protected:
  testing_support::ScopedRuntimeDir runtime_;
};

// A child that takes the lock, reports through a pipe and waits to be told to end.
struct LockHolder {
  pid_t pid = -1;
  int release = -1;
  bool Start(const std::string& name) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return false;
    pid = fork();
    if (pid == 0) {
      InstanceLock lock;
      std::string error;
      const char r = lock.Acquire(name, error) == InstanceLock::Outcome::Acquired ? '1' : '0';
      (void)!write(ready[1], &r, 1);
      char c;
      (void)!read(go[0], &c, 1);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    release = go[1];
    char r = 0;
    const bool ok = read(ready[0], &r, 1) == 1 && r == '1';
    close(ready[0]);
    return ok;
  }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(release);
    pid = -1;
  }
  ~LockHolder() { Kill(); }
};

}  // namespace

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
  std::string error;
  InstanceLock first, second;
  ASSERT_EQ(first.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Acquired) << error;
  EXPECT_EQ(second.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  // Another name is another lock.
  InstanceLock other;
  EXPECT_EQ(other.Acquire("OTHER_NAME", error), InstanceLock::Outcome::Acquired);
  first.Release();
  EXPECT_EQ(second.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Acquired);
}

TEST_F(InstanceLockTest, AnotherProcessHoldsItUntilItDies) {
  LockHolder holder;
  ASSERT_TRUE(holder.Start("VORLAN_1CTRELMONT1000"));
  InstanceLock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::HeldElsewhere);
  // A killed holder leaves its lock file behind but not its lock.
  holder.Kill();
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Acquired) << error;
}

TEST_F(InstanceLockTest, DirectoryIsPrivateAndAWidenedOneIsClosed) {
  const std::string dir = runtime_.Path() + "/vorlancd";
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  chmod(dir.c_str(), 0777);
  InstanceLock lock;
  std::string error;
  ASSERT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Acquired) << error;
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir + "/VORLAN_1CTRELMONT1000.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(InstanceLockTest, UnsafeDirectoriesAreRefused) {
  const std::string dir = runtime_.Path() + "/vorlancd";
  std::string error;
  // A link could point anywhere, for example into another user's directory.
  testing_support::TempDir elsewhere;
  ASSERT_EQ(symlink(elsewhere.Path().c_str(), dir.c_str()), 0);
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Failed);
  EXPECT_NE(error.find(dir), std::string::npos) << error;
  unlink(dir.c_str());

  testing_support::WriteFile(dir, "not a directory");
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Failed);
  unlink(dir.c_str());

  if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "handing a directory to another user needs root";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  error.clear();
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Failed);
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST_F(InstanceLockTest, ALockFileThatIsALinkIsNotFollowed) {
  std::string dir, error;
  ASSERT_TRUE(platform::UserRuntimeDirectory(dir, error)) << error;
  testing_support::TempDir elsewhere;
  const std::string target = elsewhere.File("victim");
  testing_support::WriteFile(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), (dir + "/VORLAN_1CTRELMONT1000.lock").c_str()), 0);
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Failed);
  EXPECT_EQ(testing_support::ReadFile(target), "keep");
}

// Without XDG_RUNTIME_DIR the lock lies in a directory under the user's home, a place no
// other user can create first. Root plays the other user: a /tmp/vorlancd-<uid> it made
// for the second user beforehand (where the lock once lay) changes nothing for that user.
TEST(InstanceLockWithoutRuntimeDirectory, LiesUnderTheHomeWhereNoOtherUserCanTakeItsPlace) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  testing_support::TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string home = dir.File("home");
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(chown(home.c_str(), user.Uid(), user.Gid()), 0);
  const std::string taken = "/tmp/vorlancd-" + std::to_string(user.Uid());
  std::filesystem::remove_all(taken);
  ASSERT_EQ(mkdir(taken.c_str(), 0777), 0);
  testing_support::ScopedEnvironment env;
  env.Set("XDG_RUNTIME_DIR", nullptr);
  env.Set("HOME", home.c_str());
  const int status = user.RunAs([] {
    InstanceLock lock;
    std::string error;
    return lock.Acquire("VORLAN_1CTRELMONT1000", error) == InstanceLock::Outcome::Acquired ? 0 : 1;
  });
  std::filesystem::remove_all(taken);
  EXPECT_EQ(status, 0);
  struct stat st {};
  ASSERT_EQ(lstat((home + "/.vorlancd").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, user.Uid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(home + "/.vorlancd/VORLAN_1CTRELMONT1000.lock"));
}

// A home that others may write, that belongs to another user or that is not there is no
// such place: the lock is refused, and the message says why no place could be had.
TEST(InstanceLockWithoutRuntimeDirectory, WithoutAPrivateHomeTheMessageSaysWhy) {
  testing_support::TempDir dir;
  testing_support::ScopedEnvironment env;
  env.Set("XDG_RUNTIME_DIR", nullptr);
  const std::string open = dir.File("open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  testing_support::WriteFile(dir.File("file"), "");
  struct Case {
    std::string home;
    const char* why;
  };
  std::vector<Case> cases = {
      {open, "may be written by other users"},
      {dir.File("none"), "No such file or directory"},
      {dir.File("file"), "is not a directory"},
  };
  if (testing_support::RunningAsRoot()) {
    const std::string others = dir.File("others");
    ASSERT_EQ(mkdir(others.c_str(), 0755), 0);
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    cases.push_back({others, "belongs to another user"});
  }
  for (const Case& c : cases) {
    env.Set("HOME", c.home.c_str());
    InstanceLock lock;
    std::string error;
    EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Failed) << c.home;
    EXPECT_NE(error.find("XDG_RUNTIME_DIR is not set"), std::string::npos) << error;
    EXPECT_NE(error.find(c.home), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(c.home + "/.vorlancd")) << c.home;
  }

  // A private home of this user's own is the place.
  const std::string home = dir.File("home");
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  env.Set("HOME", home.c_str());
  InstanceLock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire("VORLAN_1CTRELMONT1000", error), InstanceLock::Outcome::Acquired) << error;
  EXPECT_TRUE(std::filesystem::exists(home + "/.vorlancd/VORLAN_1CTRELMONT1000.lock"));
}
