// The main window model's life: creation and showing, the caption, the hidden start, the
// password at the first showing, and the question on closing.
#include <gtest/gtest.h>

#include "admin/core/password_store.h"
#include "tests/admin/core/main_window_model_fixture.h"

using namespace model_testing;
using Answer = admin::MessageBoxes::Answer;

namespace {

class StartupModelTest : public MainWindowModelTest {};

TEST_F(StartupModelTest, CaptionAndVersionAfterLoading) {
  auto& m = Created();
  // Two blanks between the closing parenthesis and "Версия": one of the design caption, one added.
  EXPECT_EQ(m.Caption(), "Адиминистирование драйвера индикатора клиента  (админ.версия: 1.0.2)  "
                         "Версия драйвера: 1.0.1 (20.11.2017)");
  EXPECT_EQ(m.VersionText(), "Версия драйвера: 1.0.1 (20.11.2017)");
  EXPECT_GE(view_->captionShown, 1);

  // Before the driver has been asked, the panel says 0.
  RecordingMainWindow view;
  admin::MainWindowModel fresh({SettingsPath(), Driver(), {}}, view, boxes_, clock_, password_);
  EXPECT_EQ(fresh.VersionText(), "Версия драйвера: 0");
}

TEST_F(StartupModelTest, ActivSeenStartsHiddenOnlyWhereATrayIsThere) {
  WriteSettings("[GLOBALP]\r\nActivSeen=1\r\n" + Section(0, 3));
  auto& m = Created();
  EXPECT_TRUE(m.StartsHidden(/*trayAvailable=*/true));
  // Without a tray the window must be shown, or the program could not be reached.
  EXPECT_FALSE(m.StartsHidden(/*trayAvailable=*/false));
  EXPECT_EQ(Vr1Counter::calls, 1);  // loaded once at creation
  EXPECT_EQ(m.Displays().Rows(), 1);

  // The showing (the tray icon pressed) loads again and shows the first page.
  m.Shown();
  EXPECT_EQ(Vr1Counter::calls, 2);
  EXPECT_EQ(view_->firstPageShown, 1);
  // The flag is written back as it was read.
  m.SaveSettings();
  EXPECT_NE(ReadSettings().find("ActivSeen=1\r\nSONTOP=0\r\n"), std::string::npos) << ReadSettings();
  WriteSettings(Section(0, 3));
  EXPECT_FALSE(Created().StartsHidden(true));
}

TEST_F(StartupModelTest, EveryShowingClearsTheLogAndLoadsAgain) {
  WriteSettings(Section(0, 1));
  auto& m = Shown();
  ASSERT_EQ(Vr1Counter::calls, 2);  // creation and first showing
  m.AddDisplay();
  m.AddText("kept until the next showing", admin::LogColor::Green);
  m.Shown();
  EXPECT_EQ(Vr1Counter::calls, 3);
  EXPECT_EQ(m.Displays().Rows(), 1);
  EXPECT_TRUE(m.Log().empty());
  EXPECT_TRUE(view_->log.empty());
  EXPECT_EQ(m.SelectedRow(), 0);
  // Loading does not touch the flag: the added display is gone, the flag stays.
  EXPECT_TRUE(m.Unsaved());
}

TEST_F(StartupModelTest, CloseAsksOnlyWithUnsavedChangesAndFollowsTheAnswer) {
  WriteSettings(Section(0, 1));
  EXPECT_TRUE(Shown().CloseRequested());  // nothing changed: no question
  EXPECT_TRUE(boxes_.shown.empty());
  const std::string original = ReadSettings();
  struct Case {
    Answer answer;
    bool closes;
    bool saved;
  } cases[] = {{Answer::Cancel, false, false}, {Answer::No, true, false}, {Answer::Yes, true, true}};
  for (const auto& c : cases) {
    WriteSettings(original);
    boxes_.shown.clear();
    auto& m = Shown();
    m.AddDisplay();
    m.EditSerialPort("/dev/vorlan-missing");
    boxes_.answers = {c.answer};
    EXPECT_EQ(m.CloseRequested(), c.closes);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].kind, ShownBox::Kind::Question);
    EXPECT_EQ(boxes_.shown[0].text, "Сохранить изменения?");
    EXPECT_EQ(m.Unsaved(), !c.saved);
    EXPECT_EQ(ReadSettings().find("VORLANCD1") != std::string::npos, c.saved);
  }
}

class StartupPasswordModelTest : public MainWindowModelTest {
 protected:
  void WriteProtectedSettings(const std::string& password) {
    platform::Profile settings;
    ASSERT_TRUE(admin::SetPassword(settings, password));
    WriteSettings(settings.Bytes() + Section(0, 1));
  }
};

TEST_F(StartupPasswordModelTest, AskedAtTheFirstShowingOnlyUntilTheRightEntry) {
  WriteProtectedSettings("Пароль");
  for (int i = 0; i < 8; ++i) password_.Enter("пароль");
  password_.Enter("Пароль");
  auto& m = Created();
  EXPECT_TRUE(password_.asked.empty()) << "nothing is asked before the window shows";
  m.Shown();
  EXPECT_TRUE(password_.entries.empty());
  EXPECT_EQ(password_.asked, std::vector<std::string>(9, "Введите пароль"));
  EXPECT_FALSE(m.EndRequested());
  EXPECT_EQ(view_->programEnded, 0);
  EXPECT_EQ(Vr1Counter::calls, 2);
  // Shown again later in the same run: no second question.
  m.Shown();
  EXPECT_EQ(password_.asked.size(), 9u);
}

TEST_F(StartupPasswordModelTest, NineWrongEntriesOrACancelEndTheProgramWithoutLoading) {
  WriteProtectedSettings("secret");
  const std::string before = ReadSettings();
  for (int wrong : {9, 0}) {
    password_.asked.clear();
    for (int i = 0; i < wrong; ++i) password_.Enter("Secret");
    if (wrong == 0) password_.Cancel();
    auto& m = Created();
    Vr1Counter::calls = 0;
    m.Shown();
    EXPECT_TRUE(m.EndRequested()) << wrong;
    EXPECT_EQ(view_->programEnded, 1) << wrong;
    EXPECT_EQ(Vr1Counter::calls, 0) << wrong << ": nothing loaded";
    EXPECT_EQ(view_->firstPageShown, 0);
    EXPECT_EQ(password_.asked.size(), wrong == 0 ? 1u : 9u);
  }
  EXPECT_EQ(ReadSettings(), before);
}

}  // namespace
