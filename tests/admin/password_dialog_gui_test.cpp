// The password dialog and "Защитить настройки паролем": the dialog's window and keys, the
// new password asked twice and stored at once, mismatches and cancels that store nothing,
// the empty password, a failed write, and legacy values at start-up.
#include <signal.h>
#include <sys/resource.h>

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "admin/crc32.h"
#include "admin/myBase64.h"
#include "admin/password_store.h"
#include "admin/uGFunc.h"
#include "admin/upass.h"
#include "tests/admin/main_window_fixture.h"
#include "tests/support/legacy_password.h"

using namespace gui_testing;

namespace {

TEST(PasswordDialog, WindowAndControls) {
  App();
  admin::TFPass pass;
  EXPECT_EQ(pass.windowTitle(), Q("Драйвер весов: Пароль"));
  EXPECT_EQ(pass.minimumSize(), QSize(370, 83));
  EXPECT_EQ(pass.maximumSize(), QSize(370, 83));
  // A window of its own above all others: it has its own taskbar button, also while the
  // main window waits hidden in the tray.
  EXPECT_EQ(pass.parentWidget(), nullptr);
  EXPECT_EQ(pass.windowType(), Qt::Window);
  EXPECT_TRUE(pass.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(pass.Label1->text(), Q("Введите пароль"));
  EXPECT_EQ(pass.ButtonOk->text(), Q("ОК"));
  EXPECT_EQ(pass.ButtonCancel->text(), Q("Отмена"));
  EXPECT_TRUE(pass.ButtonOk->isDefault());
  EXPECT_EQ(pass.Edit1->echoMode(), QLineEdit::Password);
  EXPECT_EQ(pass.Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pass.Edit1), '*');

  pass.show();
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint offCentre = pass.frameGeometry().center() - screen.center();
  EXPECT_LE(std::abs(offCentre.x()), 2);
  EXPECT_LE(std::abs(offCentre.y()), 2);
  EXPECT_EQ(pass.focusWidget(), pass.Edit1);
  // Both prompts and the buttons fit the fixed size.
  for (const char* prompt : {"Введите пароль", "Подтверждение"}) {
    pass.SetPrompt(Q(prompt));
    EXPECT_GE(pass.Label1->width(), pass.Label1->sizeHint().width()) << prompt;
  }
  for (QWidget* w : {static_cast<QWidget*>(pass.Edit1), static_cast<QWidget*>(pass.ButtonOk),
                     static_cast<QWidget*>(pass.ButtonCancel)}) {
    EXPECT_TRUE(pass.rect().contains(w->geometry().translated(w->parentWidget()->mapTo(&pass, QPoint())))) << w->objectName().toStdString();
  }
  EXPECT_GE(pass.ButtonCancel->width(), pass.ButtonCancel->sizeHint().width());
}

TEST(PasswordDialog, EnterAcceptsAndEveryOtherWayOutCancels) {
  App();
  admin::TFPass pass;
  const struct {
    const char* name;
    std::function<void(admin::TFPass&)> act;
    int result;
  } cases[] = {
      {"Enter", [](admin::TFPass& p) { QTest::keyClick(p.Edit1, Qt::Key_Return); }, QDialog::Accepted},
      {"OK button", [](admin::TFPass& p) { QTest::mouseClick(p.ButtonOk, Qt::LeftButton); }, QDialog::Accepted},
      {"Esc", [](admin::TFPass& p) { QTest::keyClick(p.Edit1, Qt::Key_Escape); }, QDialog::Rejected},
      {"Cancel button", [](admin::TFPass& p) { QTest::mouseClick(p.ButtonCancel, Qt::LeftButton); }, QDialog::Rejected},
      {"title bar", [](admin::TFPass& p) { p.close(); }, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    pass.setResult(-1);
    pass.show();
    QApplication::processEvents();
    QTest::keyClicks(pass.Edit1, "abc");
    c.act(pass);
    EXPECT_FALSE(pass.isVisible()) << c.name;
    EXPECT_EQ(pass.result(), c.result) << c.name;
  }
  // What was typed can be taken once; the hidden dialog keeps no password.
  EXPECT_EQ(pass.TakeText(), "abcabcabcabcabc");
  EXPECT_EQ(pass.Edit1->text(), "");
}

class SetPasswordTest : public WindowTest {
 public:
  // One answer to the password dialog: the prompt it must show, then the entry and OK.
  void Enter(const char* text, const char* prompt) {
    dialogs_.Then([text, prompt](QDialog& d) {
      auto& pass = dynamic_cast<admin::TFPass&>(d);
      EXPECT_EQ(pass.Label1->text(), Q(prompt));
      EXPECT_EQ(pass.Edit1->text(), "");
      pass.Edit1->setText(Q(text));
      return int(QDialog::Accepted);
    });
  }
  void Cancel(const char* prompt) {
    dialogs_.Then([prompt](QDialog& d) {
      EXPECT_EQ(dynamic_cast<admin::TFPass&>(d).Label1->text(), Q(prompt));
      return int(QDialog::Rejected);
    });
  }

 protected:
  // The main window's password dialog: a window of its own, the only one of its kind.
  static admin::TFPass& Pass(const admin::TFMain&) {
    admin::TFPass* found = nullptr;
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* pass = dynamic_cast<admin::TFPass*>(top)) {
        found = pass;
        ++count;
      }
    }
    EXPECT_EQ(count, 1);
    return *found;
  }
  std::string StoredPn1() const {
    return platform::Profile::Parse(ReadSettings()).Get("GLOBALP", "PN1").value_or("<missing>");
  }
  // A new window over the same file, with the answers already given: whether it opened.
  bool NextStartOpens() {
    auto w = MakeWindow();
    w->show();
    return !w->EndRequested() && w->isVisible();
  }
};

const char kDisplay[] = "; the till by the door\r\n[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n";

TEST_F(SetPasswordTest, ANewPasswordIsStoredAtOnceAndAskedAtTheNextStart) {
  WriteSettings(kDisplay);
  auto w = ShownWindow();
  QTest::mouseClick(w->ToolButton1, Qt::LeftButton);  // an edit not yet saved
  ASSERT_TRUE(w->Unsaved());
  Enter("Секрет 1", "Введите пароль");
  Enter("Секрет 1", "Подтверждение");
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(w->Button12, Qt::LeftButton);

  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, Q("Пароль установлен!"));
  EXPECT_EQ(dialogs_.shown[2].icon, QMessageBox::Information);
  EXPECT_EQ(dialogs_.shown[2].buttons, QMessageBox::Ok);
  // Only PN1 was added: the unsaved record and the flag are left as they were.
  const std::string settings = ReadSettings();
  EXPECT_EQ(settings.rfind(kDisplay, 0), 0u) << settings;
  EXPECT_EQ(settings.find("VORLANCD1"), std::string::npos);
  EXPECT_TRUE(w->Unsaved());
  const std::string pn1 = StoredPn1();
  EXPECT_EQ(pn1.rfind("$pbkdf2-sha256$100000$", 0), 0u) << pn1;
  const admin::StoredPassword stored = admin::ParseStoredPassword(pn1);
  EXPECT_TRUE(admin::PasswordMatches(stored, "Секрет 1"));
  EXPECT_FALSE(admin::PasswordMatches(stored, "секрет 1"));
  EXPECT_EQ(Pass(*w).Label1->text(), Q("Введите пароль"));
  EXPECT_EQ(Pass(*w).Edit1->text(), "");
  w.reset();

  // The next start asks for it.
  Enter("Секрет", "Введите пароль");
  Enter("Секрет 1", "Введите пароль");
  EXPECT_TRUE(NextStartOpens());
  EXPECT_EQ(dialogs_.Pending(), 0u);
}

TEST_F(SetPasswordTest, MismatchesAndCancelsStoreNothing) {
  platform::Profile settings = platform::Profile::Parse(kDisplay);
  ASSERT_TRUE(admin::SetPassword(settings, "старый"));
  const struct {
    const char* name;
    std::function<void(SetPasswordTest&)> answers;
    const char* box;  // the error box, if any
  } cases[] = {
      {"cancel at the first prompt", [](SetPasswordTest& t) { t.Cancel("Введите пароль"); }, nullptr},
      {"cancel at the confirmation",
       [](SetPasswordTest& t) {
         t.Enter("новый", "Введите пароль");
         t.Cancel("Подтверждение");
       },
       nullptr},
      {"one letter in another case",
       [](SetPasswordTest& t) {
         t.Enter("Новый пароль", "Введите пароль");
         t.Enter("новый пароль", "Подтверждение");
       },
       "Пароли не совпадают!"},
      {"a blank more",
       [](SetPasswordTest& t) {
         t.Enter("новый", "Введите пароль");
         t.Enter("новый ", "Подтверждение");
       },
       "Пароли не совпадают!"},
  };
  for (const auto& c : cases) {
    WriteSettings(settings.Bytes());
    Enter("старый", "Введите пароль");  // the start-up check
    auto w = ShownWindow();
    dialogs_.shown.clear();
    c.answers(*this);
    if (c.box) dialogs_.Button(QMessageBox::Ok);
    QTest::mouseClick(w->Button12, Qt::LeftButton);
    EXPECT_EQ(dialogs_.Pending(), 0u) << c.name;
    if (c.box) {
      ASSERT_FALSE(dialogs_.shown.empty());
      EXPECT_EQ(dialogs_.shown.back().text, Q(c.box)) << c.name;
      EXPECT_EQ(dialogs_.shown.back().icon, QMessageBox::Critical) << c.name;
      EXPECT_EQ(dialogs_.shown.back().buttons, QMessageBox::Ok) << c.name;
    }
    EXPECT_EQ(ReadSettings(), settings.Bytes()) << c.name;
    EXPECT_EQ(Pass(*w).Label1->text(), Q("Введите пароль")) << c.name;
    EXPECT_EQ(Pass(*w).Edit1->text(), "") << c.name;
  }
}

TEST_F(SetPasswordTest, EmptyEntriesRemoveThePassword) {
  platform::Profile settings = platform::Profile::Parse(kDisplay);
  ASSERT_TRUE(admin::SetPassword(settings, "старый"));
  WriteSettings(settings.Bytes());
  Enter("старый", "Введите пароль");
  auto w = ShownWindow();
  Enter("", "Введите пароль");
  Enter("", "Подтверждение");
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(w->Button12, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 4u);
  EXPECT_EQ(dialogs_.shown[3].text, Q("Пароль установлен!"));
  EXPECT_EQ(StoredPn1(), "");
  // No question at the next start.
  EXPECT_TRUE(NextStartOpens());
  EXPECT_EQ(dialogs_.shown.size(), 4u);
}

TEST_F(SetPasswordTest, AFailedWriteNamesTheFileAndIsNotCalledASuccess) {
  const std::string path = driver_.Directory() + "/no-such-directory/settings.ini";
  auto w = MakeWindow(false, path);
  w->show();
  Enter("новый", "Введите пароль");
  Enter("новый", "Подтверждение");
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(w->Button12, Qt::LeftButton);
  EXPECT_EQ(dialogs_.Pending(), 0u);
  ASSERT_EQ(dialogs_.shown.size(), 3u) << "an error box and no success box";
  EXPECT_EQ(dialogs_.shown[2].icon, QMessageBox::Critical);
  EXPECT_TRUE(dialogs_.shown[2].text.contains(QString::fromStdString(path))) << dialogs_.shown[2].text.toStdString();
  EXPECT_TRUE(dialogs_.shown[2].text.startsWith(Q("Ошибка записи в файл"))) << dialogs_.shown[2].text.toStdString();
  EXPECT_EQ(Pass(*w).Label1->text(), Q("Введите пароль"));
}

std::string LegacyValue(const std::u16string& password, const std::string& key) {
  return testing_support::LegacyPasswordValue(password, key);
}

TEST_F(SetPasswordTest, LegacyValuesAreStillAskedAndAReplacedOneIsAHash) {
  const std::string legacy = LegacyValue(u"Пароль", "\x21\x42\x63");
  WriteSettings(std::string(kDisplay) + "[GLOBALP]\r\nPN1=" + legacy + "\r\n");
  Enter("пароль", "Введите пароль");
  Enter("Пароль", "Введите пароль");
  auto w = ShownWindow();
  EXPECT_FALSE(w->EndRequested());
  EXPECT_EQ(dialogs_.Pending(), 0u);
  // Entered right once, the legacy value is kept in the hash form from then on.
  const std::string rewritten = StoredPn1();
  EXPECT_EQ(rewritten.rfind("$pbkdf2-sha256$", 0), 0u) << rewritten;
  EXPECT_TRUE(admin::PasswordMatches(admin::ParseStoredPassword(rewritten), "Пароль"));
  EXPECT_EQ(ReadSettings().rfind(kDisplay, 0), 0u) << "the rest of the file stays";

  // Setting a password over it writes the hash form.
  Enter("Пароль", "Введите пароль");
  Enter("Пароль", "Подтверждение");
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(w->Button12, Qt::LeftButton);
  EXPECT_EQ(StoredPn1().rfind("$pbkdf2-sha256$", 0), 0u);

  // A legacy value with one character changed fails its checksum: no password at all.
  std::string damaged = legacy;
  damaged[4] = damaged[4] == 'A' ? 'B' : 'A';
  WriteSettings(std::string(kDisplay) + "[GLOBALP]\r\nPN1=" + damaged + "\r\n");
  const size_t before = dialogs_.shown.size();
  EXPECT_TRUE(NextStartOpens());
  EXPECT_EQ(dialogs_.shown.size(), before);
}

TEST_F(SetPasswordTest, AFailedRewriteOfALegacyValueKeepsItAndOpensTheWindow) {
  const std::string legacy = LegacyValue(u"Пароль", "\x21\x42\x63");
  const std::string before = std::string(kDisplay) + "[GLOBALP]\r\nPN1=" + legacy + "\r\n";
  WriteSettings(before);
  Enter("Пароль", "Введите пароль");
  // No file may grow beyond 0 bytes: the rewrite cannot write its new file.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  auto w = MakeWindow();
  w->show();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(w->EndRequested());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(ReadSettings(), before);
}

}  // namespace
