// Files written by replacing them atomically: a new file gets no more than the user's
// umask allows, a replaced file keeps its owner, group and permission bits as far as the
// saving user may set them, the process umask is left as it was, and a symbolic link is
// followed (by the save, and by a read that may lead to one) only when it belongs to the
// saving user or to root. A save of what was read goes over that file or nowhere.
#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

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

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A directory both root and the second user may enter, and one the second user owns
// (and so may write), as a program directory writable by a shop's user is.
class TwoUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!user.Ok()) GTEST_SKIP() << user.Why();
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(userDir);
    ASSERT_EQ(chown(userDir.c_str(), user.Uid(), user.Gid()), 0);
    std::filesystem::create_directory(rootDir);
  }

  testing_support::TestUser user;
  TempDir dir;
  std::string userDir = dir.File("program");  // the second user's
  std::string rootDir = dir.File("root-only");
};

TEST_F(TwoUsers, RootFollowsOnlyLinksOfRootOrItself) {
  const std::string target = rootDir + "/shadow";
  struct Case {
    const char* name;
    bool linkOfUser;         // the settings link belongs to the second user
    bool throughUsersLink;   // root's link leads through a link of the second user
    bool followed;
  } cases[] = {
      {"LinkOfRoot", false, false, true},
      {"LinkOfAnotherUser", true, false, false},
      {"ChainThroughALinkOfAnotherUser", false, true, false},
  };
  for (const Case& c : cases) {
    testing_support::WriteFile(target, "root's secret\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string link = userDir + "/settings.ini";
    const std::string middle = userDir + "/middle";
    std::filesystem::remove(link);
    std::filesystem::remove(middle);
    if (c.throughUsersLink) {
      std::filesystem::create_symlink(target, middle);
      ASSERT_EQ(lchown(middle.c_str(), user.Uid(), user.Gid()), 0);
      std::filesystem::create_symlink(middle, link);
    } else {
      std::filesystem::create_symlink(target, link);
      if (c.linkOfUser) {
        ASSERT_EQ(lchown(link.c_str(), user.Uid(), user.Gid()), 0);
      }
    }

    // The read that may lead to a save follows the same links, and no other.
    std::string bytes, error;
    platform::FileIdentity identity;
    const platform::FileReadStatus read = platform::ReadFileForSave(link, 1000, bytes, identity, error);
    EXPECT_EQ(read == platform::FileReadStatus::Read, c.followed) << c.name << ": " << error;
    EXPECT_EQ(bytes, c.followed ? "root's secret\n" : "") << c.name;
    if (!c.followed) {
      EXPECT_NE(error.find(c.throughUsersLink ? middle : link), std::string::npos) << error;
    }

    error.clear();
    const bool saved = platform::WriteFileAtomically(link, "[GLOBALP]\r\nPN1=\r\n", error);
    EXPECT_EQ(saved, c.followed) << c.name << ": " << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name << ": the link itself is never replaced";
    if (c.followed) {
      EXPECT_EQ(testing_support::ReadFile(target), "[GLOBALP]\r\nPN1=\r\n") << c.name;
    } else {
      EXPECT_EQ(testing_support::ReadFile(target), "root's secret\n") << c.name;
      EXPECT_NE(error.find(c.throughUsersLink ? middle : link), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_EQ(ModeOf(target), 0600u) << c.name;
  }
}

TEST_F(TwoUsers, AUserFollowsItsOwnLinksAndRoots) {
  const std::string target = userDir + "/real.ini";
  const std::string link = userDir + "/settings.ini";
  const std::string rootsLink = dir.File("installed.ini");  // as the package links settings.ini
  testing_support::WriteFile(target, "old\n");
  ASSERT_EQ(chown(target.c_str(), user.Uid(), user.Gid()), 0);
  std::filesystem::create_symlink("real.ini", link);
  ASSERT_EQ(lchown(link.c_str(), user.Uid(), user.Gid()), 0);
  std::filesystem::create_symlink(link, rootsLink);
  EXPECT_EQ(user.RunAs([&] {
    std::string error;
    return platform::WriteFileAtomically(link, "new\n", error) ? 0 : 1;
  }),
            0);
  EXPECT_EQ(testing_support::ReadFile(target), "new\n");
  // Read and saved again through root's link, then its own.
  EXPECT_EQ(user.RunAs([&] {
    std::string bytes, error;
    platform::FileIdentity read, saved;
    return platform::ReadFileForSave(rootsLink, 1000, bytes, read, error) == platform::FileReadStatus::Read &&
                   bytes == "new\n" && platform::SaveOverFileRead(rootsLink, read, "newer\n", saved, error) &&
                   platform::SaveOverFileRead(link, saved, "newest\n", saved, error)
               ? 0
               : 1;
  }),
            0);
  EXPECT_EQ(testing_support::ReadFile(target), "newest\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_symlink(rootsLink));
}

// Root reads a file in a directory the second user may write, and the user changes what the
// name holds before root's save puts the new file in place: as the save begins, or once the
// new content is written. The save is refused naming the file, and what the user put there
// stays as he made it: root's bytes, owner and mode never go into his file.
TEST_F(TwoUsers, ASaveRefusesWhenTheFileAtThePathIsNoLongerTheOneRead) {
  const std::string path = userDir + "/settings.ini";
  const std::string usersText = "[GLOBALP]\r\nActivSeen=1\r\n";
  // The user's own file, mode 0666, renamed over the name; or the name removed.
  const auto putUsersFile = [&] { return user.PutOwnFile(path, usersText, 0666); };
  const auto removeIt = [&] { return user.RunAs([&] { return unlink(path.c_str()) == 0 ? 0 : 1; }); };
  // Root's link to it, as the package links settings.ini from beside the programs.
  const std::string rootsLink = dir.File("installed.ini");
  std::filesystem::create_symlink(path, rootsLink);
  const struct {
    const char* name;
    bool fileRead;  // else nothing was there when it was read
    platform::SaveStep step;
    bool removes;   // else the user's file takes the name
    bool throughRootsLink;
  } cases[] = {
      {"ReplacedAsTheSaveBegins", true, platform::SaveStep::Begun, false, false},
      {"ReplacedOnceTheNewContentIsWritten", true, platform::SaveStep::Written, false, false},
      {"RemovedOnceTheNewContentIsWritten", true, platform::SaveStep::Written, true, false},
      {"PutWhereNoneWasAsTheSaveBegins", false, platform::SaveStep::Begun, false, false},
      {"ReplacedBehindRootsLink", true, platform::SaveStep::Written, false, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path);
    if (c.fileRead) {
      testing_support::WriteFile(path, "[VORLANCD0]\r\nfNum=1\r\n");
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    }
    const std::string name = c.throughRootsLink ? rootsLink : path;
    std::string bytes, error;
    platform::FileIdentity read, saved;
    ASSERT_EQ(platform::ReadFileForSave(name, 1000, bytes, read, error),
              c.fileRead ? platform::FileReadStatus::Read : platform::FileReadStatus::Missing)
        << c.name << ": " << error;
    int changed = -1;
    platform::SetSaveStepObserver([&](platform::SaveStep step, const std::string&) {
      if (step == c.step && changed < 0) changed = c.removes ? removeIt() : putUsersFile();
    });
    const bool ok = platform::SaveOverFileRead(name, read, "[GLOBALP]\r\nPN1=root's\r\n", saved, error);
    platform::SetSaveStepObserver(nullptr);
    ASSERT_EQ(changed, 0) << c.name;
    EXPECT_FALSE(ok) << c.name;
    // The caller names the path it gave; the file behind a link is named in the reason.
    EXPECT_EQ(error, (c.throughRootsLink ? path + " is " : std::string()) + platform::NoLongerTheFileReadText())
        << c.name;
    if (c.removes) {
      EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userDir), {}), 0) << c.name << ": a file was left";
      continue;
    }
    EXPECT_EQ(testing_support::ReadFile(path), usersText) << c.name;
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, user.Uid()) << c.name;
    EXPECT_EQ(st.st_mode & 07777, 0666u) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userDir), {}), 1) << c.name << ": a file was left";
  }
}

TEST_F(TwoUsers, AReplacedFileKeepsItsOwnerGroupAndModeWhereTheUserMaySetThem) {
  struct Case {
    const char* name;
    bool savedByRoot;
    bool ownerIsUser;  // else root
    bool groupIsUsers;  // else root's group
    mode_t mode;
    // After the save:
    bool ownerIsUserAfter;
    bool groupIsUsersAfter;
    mode_t modeAfter;
  } cases[] = {
      // Root may set anything: the user's file stays the user's.
      {"RootSavesTheUsersFile", true, true, true, 0640, true, true, 0640},
      {"RootSavesAFileOfRootAndTheUsersGroup", true, false, true, 0664, false, true, 0664},
      // The user may not give a file away: it becomes the user's, with the group kept.
      {"UserSavesRootsFileOfTheUsersGroup", false, false, true, 0664, true, true, 0664},
      // Nor set a group not its own: the new file must not open to the user's group.
      {"UserSavesAWorldWritableFileOfRoot", false, false, false, 0666, true, true, 0606},
  };
  for (const Case& c : cases) {
    const std::string path = userDir + "/settings.ini";
    std::filesystem::remove(path);
    testing_support::WriteFile(path, "old\n");
    ASSERT_EQ(chown(path.c_str(), c.ownerIsUser ? user.Uid() : 0, c.groupIsUsers ? user.Gid() : 0), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const auto save = [&] {
      std::string error;
      return platform::WriteFileAtomically(path, "new\n", error) ? 0 : 1;
    };
    ASSERT_EQ(c.savedByRoot ? save() : user.RunAs(save), 0) << c.name;
    EXPECT_EQ(testing_support::ReadFile(path), "new\n") << c.name;
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, c.ownerIsUserAfter ? user.Uid() : 0u) << c.name;
    EXPECT_EQ(st.st_gid, c.groupIsUsersAfter ? user.Gid() : 0u) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.modeAfter) << c.name << std::oct << " mode " << (st.st_mode & 07777);
  }
}

}  // namespace
