// The main window's saves in a settings directory that members of a group may write, as the
// package makes /var/lib/vorlancd: a member who swaps settings.ini while root's tool saves
// (between its reading and its writing) gets nothing of root's. Neither a file only root may
// read, reached through the member's link, nor root's own settings end up in a file of his;
// the save is refused instead, and his file stays as he wrote it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/atomic_file.h"
#include "tests/admin/core/main_window_model_fixture.h"
#include "tests/support/legacy_password.h"
#include "tests/support/test_user.h"

using namespace model_testing;

namespace {

const char kSecret[] = "root:$6$rootshash:19700:0:99999:7:::\n";
const char kMembersFile[] = "[GLOBALP]\r\nActivSeen=1\r\n";

class SaveRaceModelTest : public MainWindowModelTest {
 protected:
  void SetUp() override {
    MainWindowModelTest::SetUp();
    if (!member_.Ok()) GTEST_SKIP() << member_.Why();
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    std::filesystem::create_directory(shared_);
    ASSERT_EQ(chown(shared_.c_str(), 0, member_.Gid()), 0);
    ASSERT_EQ(chmod(shared_.c_str(), 02775), 0);
    testing_support::WriteFile(secret_, kSecret);
    ASSERT_EQ(chmod(secret_.c_str(), 0600), 0);
  }
  void TearDown() override {
    platform::SetSaveStepObserver(nullptr);
    MainWindowModelTest::TearDown();
  }

  // settings.ini as the member's link to root's secret file, or as root's own file.
  void PutSettings(bool membersLink, const std::string& rootsBytes) {
    std::filesystem::remove(path_);
    if (membersLink) {
      ASSERT_EQ(member_.RunAs([&] { return symlink(secret_.c_str(), path_.c_str()) == 0 ? 0 : 1; }), 0);
    } else {
      testing_support::WriteFile(path_, rootsBytes);
      ASSERT_EQ(chown(path_.c_str(), 0, member_.Gid()), 0);
      ASSERT_EQ(chmod(path_.c_str(), 0664), 0);
    }
  }

  // The member renames a file of his own, mode 0666, over settings.ini.
  void MemberSwaps() { ASSERT_EQ(member_.PutOwnFile(path_, kMembersFile, 0666), 0); }

  // The swap happens as soon as the model's save begins, after the save's own reading; a
  // save that never began gets the swap afterwards, so every case ends the same way.
  void SwapDuringTheSave(const std::function<void()>& action) {
    bool swapped = false;
    platform::SetSaveStepObserver([&](platform::SaveStep step, const std::string&) {
      if (step != platform::SaveStep::Begun || swapped) return;
      swapped = true;
      MemberSwaps();
    });
    action();
    platform::SetSaveStepObserver(nullptr);
    if (!swapped) MemberSwaps();
  }

  void ExpectTheMemberGotNothing(const std::string& what) {
    struct stat st {};
    ASSERT_EQ(lstat(path_.c_str(), &st), 0) << what;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
    EXPECT_EQ(st.st_uid, member_.Uid()) << what;
    EXPECT_EQ(st.st_mode & 07777, 0666u) << what;
    EXPECT_EQ(testing_support::ReadFile(path_), kMembersFile) << what << ": root's save went into the member's file";
    EXPECT_EQ(testing_support::ReadFile(secret_), kSecret) << what;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared_), {}), 1) << what << ": a file was left";
  }

  testing_support::TestUser member_;
  testing_support::TempDir dir_;
  const std::string shared_ = dir_.File("vorlancd");
  const std::string path_ = shared_ + "/settings.ini";
  const std::string secret_ = dir_.File("shadow");
};

TEST_F(SaveRaceModelTest, SavesAndThePasswordRefuseAFileSwappedWhileTheySave) {
  const std::string rootsFile = "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n";
  const struct {
    const char* name;
    std::function<void(admin::MainWindowModel&, ScriptedPasswordDialog&)> save;
  } flows[] = {
      {"Сохранить",
       [](admin::MainWindowModel& m, ScriptedPasswordDialog&) {
         m.AddDisplay();
         EXPECT_FALSE(m.SaveSettings());
       }},
      {"Защитить настройки паролем",
       [](admin::MainWindowModel& m, ScriptedPasswordDialog& p) {
         p.Enter("новый");
         p.Enter("новый");
         m.ProtectSettingsWithPassword();
       }},
  };
  for (const auto& flow : flows) {
    for (const bool membersLink : {true, false}) {
      const std::string what = std::string(flow.name) + (membersLink ? ", the member's link" : ", root's file");
      PutSettings(membersLink, rootsFile);
      auto& m = Shown(path_);
      boxes_.shown.clear();
      SwapDuringTheSave([&] { flow.save(m, password_); });
      EXPECT_TRUE(!boxes_.shown.empty() && boxes_.shown.back().kind == ShownBox::Kind::Error)
          << what << ": the refusal is shown";
      ExpectTheMemberGotNothing(what);
    }
  }
}

TEST_F(SaveRaceModelTest, TheRewriteOfALegacyPasswordRefusesAFileSwappedWhileItSaves) {
  const std::string legacy = testing_support::LegacyPasswordValue(u"Пароль", "\x21\x42\x63");
  PutSettings(false, "[GLOBALP]\r\nPN1=" + legacy + "\r\n");
  password_.Enter("Пароль");
  SwapDuringTheSave([&] {
    auto& m = Shown(path_);
    EXPECT_FALSE(m.EndRequested()) << "a failed rewrite keeps the window";
  });
  EXPECT_TRUE(password_.entries.empty());
  ExpectTheMemberGotNothing("the rewrite");
}

}  // namespace
