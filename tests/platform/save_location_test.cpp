// Where a save lands and who may save there, for the message of a save that failed: the
// file behind the links in a program's directory, and the group of a directory this user
// may not write.
#include "platform/save_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

// A program's directory whose settings.ini is a link into a data directory, as the Debian
// package installs them.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program);
    fs::create_directories(data);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    testing_support::WriteFile(data + "/settings.ini", "[GLOBALP]\n");
  }

  TempDir dir;
  const std::string program = dir.File("usr/lib/vorlancd");
  const std::string data = dir.File("var/lib/vorlancd");
  const std::string link = program + "/settings.ini";
};

TEST_F(Installed, TheFileIsWhereTheLinksLead) {
  struct Case {
    const char* name;
    std::string target;  // of the link in the program's directory; empty: no link
    std::string file;
  } cases[] = {
      {"absolute link", data + "/settings.ini", data + "/settings.ini"},
      {"relative link", "../../../var/lib/vorlancd/settings.ini", data + "/settings.ini"},
      {"link to a link", program + "/second", data + "/settings.ini"},
      {"link to a file not there yet", data + "/new.ini", data + "/new.ini"},
      {"no link, no file", "", link},
  };
  fs::create_symlink(data + "/settings.ini", program + "/second");
  for (const Case& c : cases) {
    fs::remove(link);
    if (!c.target.empty()) fs::create_symlink(c.target, link);
    const platform::SaveLocation location = platform::InspectSaveLocation(link);
    EXPECT_EQ(location.file, c.file) << c.name;
    EXPECT_FALSE(location.notPermitted) << c.name << ": root may save anywhere";
  }
  EXPECT_EQ(platform::InspectSaveLocation(dir.File("gone/settings.ini")).file, dir.File("gone/settings.ini"))
      << "a directory that is not there is named as given";
}

// A save never follows a link another user planted, so neither does the name of its file.
TEST_F(Installed, ALinkOfAnotherUserIsNamedItself) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  fs::create_symlink(data + "/settings.ini", link);
  ASSERT_EQ(lchown(link.c_str(), user.Uid(), user.Gid()), 0);
  EXPECT_EQ(platform::InspectSaveLocation(link).file, link);
}

// A user who may not make files in the data directory learns the group that may, if any.
TEST_F(Installed, AUserWhoMayNotSaveThereLearnsTheGroupThatMay) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  fs::create_symlink(data + "/settings.ini", link);
  struct Case {
    mode_t mode;
    bool notPermitted;
    const char* group;
  } cases[] = {
      {02775, true, "root"},  // the package's directory: mode 2775, the group's members save
      {0755, true, ""},       // only its owner may
      {0777, false, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chown(data.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(data.c_str(), c.mode), 0);
    ASSERT_EQ(chmod(dir.File("var").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.File("var/lib").c_str(), 0755), 0);
    const int status = user.RunAs([&] {
      const platform::SaveLocation location = platform::InspectSaveLocation(link);
      if (location.file == data + "/settings.ini" && location.notPermitted == c.notPermitted && location.group == c.group)
        return 0;
      std::fprintf(stderr, "found %s, not permitted %d, group \"%s\"\n", location.file.c_str(), location.notPermitted,
                   location.group.c_str());
      return 1;
    });
    EXPECT_EQ(status, 0) << std::oct << c.mode;
  }
}

}  // namespace
