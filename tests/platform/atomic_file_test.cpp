// Permissions of files written by replacing them atomically: a new file gets no more than
// the user's umask allows, a replaced file keeps its permission bits, and the process
// umask is left as it was.
#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : old_(umask(mask)) {}
  ~UmaskGuard() { umask(old_); }

 private:
  mode_t old_;
};

TEST(AtomicFileMode, NewFilesFollowTheUmask) {
  struct Case {
    mode_t umask, expected;
  };
  for (const Case c : {Case{022, 0644}, Case{027, 0640}, Case{077, 0600}, Case{0, 0666}}) {
    TempDir dir;
    UmaskGuard guard(c.umask);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(dir.File("settings.ini"), "[GLOBALP]\r\n", error)) << error;
    EXPECT_EQ(ModeOf(dir.File("settings.ini")), c.expected) << std::oct << "umask " << c.umask;
    // The save did not leave the process with another umask.
    const mode_t now = umask(c.umask);
    EXPECT_EQ(now, c.umask);
  }
}

TEST(AtomicFileMode, AReplacedFileKeepsItsPermissionBitsOnly) {
  struct Case {
    mode_t before, after;
  };
  UmaskGuard guard(077);  // the umask does not narrow an existing file's mode
  for (const Case c : {Case{0640, 0640}, Case{0604, 0604}, Case{0666, 0666}, Case{04755, 0755}, Case{02644, 0644}}) {
    TempDir dir;
    const std::string path = dir.File("classes.reg");
    testing_support::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.before), 0);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(path, "new", error)) << error;
    EXPECT_EQ(testing_support::ReadFile(path), "new");
    EXPECT_EQ(ModeOf(path), c.after) << std::oct << "before " << c.before;
  }
}

}  // namespace
