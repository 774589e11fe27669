// The password dialog on Qt: its window and keys, what it hands the model, and the two
// flows wired to the main window (the button and the first showing, before which nothing of
// the main window reaches the screen). The flows' rules are the model's tests.
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

#include "admin/core/password_store.h"
#include "admin/qt/password_dialog.h"
#include "tests/admin/qt/main_window_fixture.h"

using namespace gui_testing;

namespace {

TEST(PasswordDialog, WindowAndControls) {
  App();
  admin::PasswordDialog pass;
  auto* prompt = Find<QLabel>(&pass, "promptLabel");
  auto* entry = Find<QLineEdit>(&pass, "passwordEdit");
  auto* ok = Find<QPushButton>(&pass, "okButton");
  auto* cancel = Find<QPushButton>(&pass, "cancelButton");
  EXPECT_EQ(pass.windowTitle(), Q("Драйвер весов: Пароль"));
  EXPECT_EQ(pass.minimumSize(), QSize(370, 83));
  EXPECT_EQ(pass.maximumSize(), QSize(370, 83));
  // A window of its own above all others: it has its own taskbar button, also while the
  // main window waits hidden in the tray.
  EXPECT_EQ(pass.parentWidget(), nullptr);
  EXPECT_EQ(pass.windowType(), Qt::Window);
  EXPECT_TRUE(pass.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(prompt->text(), Q("Введите пароль"));
  EXPECT_EQ(ok->text(), Q("ОК"));
  EXPECT_EQ(cancel->text(), Q("Отмена"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
  EXPECT_EQ(entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, entry), '*');

  pass.show();
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint offCentre = pass.frameGeometry().center() - screen.center();
  EXPECT_LE(std::abs(offCentre.x()), 2);
  EXPECT_LE(std::abs(offCentre.y()), 2);
  EXPECT_EQ(pass.focusWidget(), entry);
  // Both prompts and the buttons fit the fixed size.
  for (const char* text : {"Введите пароль", "Подтверждение"}) {
    pass.ShowPrompt(text);
    EXPECT_EQ(prompt->text(), Q(text));
    EXPECT_GE(prompt->width(), prompt->sizeHint().width()) << text;
  }
  for (QWidget* w : {static_cast<QWidget*>(entry), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)}) {
    EXPECT_TRUE(pass.rect().contains(w->geometry().translated(w->parentWidget()->mapTo(&pass, QPoint()))))
        << w->objectName().toStdString();
  }
  EXPECT_GE(cancel->width(), cancel->sizeHint().width());
}

TEST(PasswordDialog, EnterAcceptsAndEveryOtherWayOutCancels) {
  App();
  admin::PasswordDialog pass;
  auto* entry = Find<QLineEdit>(&pass, "passwordEdit");
  const struct {
    const char* name;
    std::function<void(admin::PasswordDialog&)> act;
    std::optional<std::string> answer;
  } cases[] = {
      {"Enter", [](admin::PasswordDialog& p) { QTest::keyClick(Find<QLineEdit>(&p, "passwordEdit"), Qt::Key_Return); },
       "abc"},
      {"OK button",
       [](admin::PasswordDialog& p) { QTest::mouseClick(Find<QPushButton>(&p, "okButton"), Qt::LeftButton); }, "abc"},
      {"Esc", [](admin::PasswordDialog& p) { QTest::keyClick(Find<QLineEdit>(&p, "passwordEdit"), Qt::Key_Escape); },
       std::nullopt},
      {"Cancel button",
       [](admin::PasswordDialog& p) { QTest::mouseClick(Find<QPushButton>(&p, "cancelButton"), Qt::LeftButton); },
       std::nullopt},
      {"title bar", [](admin::PasswordDialog& p) { p.close(); }, std::nullopt},
  };
  // The real modal loop: the keys are typed once the dialog has come up.
  for (const auto& c : cases) {
    entry->setText("left over");
    QTimer::singleShot(0, &pass, [&] {
      EXPECT_TRUE(pass.isVisible()) << c.name;
      EXPECT_EQ(entry->text(), "") << c.name << ": the entry is empty at every showing";
      QTest::keyClicks(entry, "abc");
      c.act(pass);
    });
    EXPECT_EQ(pass.AskModal(), c.answer) << c.name;
    EXPECT_FALSE(pass.isVisible()) << c.name;
    EXPECT_EQ(entry->text(), "") << c.name << ": the hidden dialog keeps no password";
  }
}

// What of the main window reached the screen: its show events and the paint events of it
// and its widgets.
class ScreenWatch : public QObject {
 public:
  explicit ScreenWatch(QWidget* window) : window_(window) { QApplication::instance()->installEventFilter(this); }
  ~ScreenWatch() override { QApplication::instance()->removeEventFilter(this); }
  int shows = 0;
  int paints = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr && widget->window() == window_) {
      if (event->type() == QEvent::Show && widget == window_) ++shows;
      if (event->type() == QEvent::Paint) ++paints;
    }
    return false;
  }

 private:
  QWidget* window_;
};

class PasswordFlowTest : public WindowTest {
 public:
  // One answer to the password dialog: the prompt it must show, then the entry and OK.
  void Enter(const char* text, const char* prompt) {
    dialogs_.Then([text, prompt](QDialog& d) {
      EXPECT_EQ(d.objectName(), "passwordDialog");
      EXPECT_EQ(Find<QLabel>(&d, "promptLabel")->text(), Q(prompt));
      EXPECT_EQ(Find<QLineEdit>(&d, "passwordEdit")->text(), "");
      Find<QLineEdit>(&d, "passwordEdit")->setText(Q(text));
      return int(QDialog::Accepted);
    });
  }
};

TEST_F(PasswordFlowTest, TheButtonAsksTwiceAndStores) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = ShownWindow();
  Enter("Секрет 1", "Введите пароль");
  Enter("Секрет 1", "Подтверждение");
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(Find<QPushButton>(w.get(), "passwordButton"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, Q("Пароль установлен!"));
  EXPECT_EQ(dialogs_.shown[2].icon, QMessageBox::Information);
  EXPECT_EQ(dialogs_.shown[2].buttons, QMessageBox::Ok);
  const auto stored = admin::ReadStoredPassword(platform::Profile::Parse(ReadSettings()));
  EXPECT_TRUE(admin::PasswordMatches(stored, "Секрет 1"));
  // The dialog is back at its first prompt.
  QDialog* pass = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "passwordDialog") pass = qobject_cast<QDialog*>(top);
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(Find<QLabel>(pass, "promptLabel")->text(), Q("Введите пароль"));

  // A mismatch shows its error box.
  Enter("новый", "Введите пароль");
  Enter("Новый", "Подтверждение");
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(Find<QPushButton>(w.get(), "passwordButton"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 6u);
  EXPECT_EQ(dialogs_.shown[5].text, Q("Пароли не совпадают!"));
  EXPECT_EQ(dialogs_.shown[5].icon, QMessageBox::Critical);
}

TEST_F(PasswordFlowTest, TheFirstShowingAsksAndACancelEndsTheProgram) {
  platform::Profile settings;
  ASSERT_TRUE(admin::SetPassword(settings, "Пароль"));
  WriteSettings(settings.Bytes() + "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  Enter("пароль", "Введите пароль");
  Enter("Пароль", "Введите пароль");
  {
    auto w = ShownWindow();
    EXPECT_EQ(dialogs_.Pending(), 0u);
    EXPECT_FALSE(w->EndRequested());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Find<QTableWidget>(w.get(), "displayList")->rowCount(), 1);
  }
  dialogs_.Then([](QDialog&) { return int(QDialog::Rejected); });
  auto w = MakeWindow();
  w->show();
  EXPECT_TRUE(w->EndRequested());
  EXPECT_FALSE(w->isVisible());
}

// Until the right entry nothing of the main window is on the screen: not shown, not painted
// (the dialog's own loop handles the events meanwhile), no window of the platform mapped; a
// cancel or the ninth wrong entry ends the program without it ever appearing.
TEST_F(PasswordFlowTest, TheMainWindowStaysOffTheScreenWhileThePasswordIsAsked) {
  platform::Profile settings;
  ASSERT_TRUE(admin::SetPassword(settings, "Пароль"));
  WriteSettings(settings.Bytes() + "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  const struct {
    const char* name;
    std::vector<const char*> entries;  // null: Cancel
    bool opens;
  } cases[] = {
      {"two wrong, then right", {"x", "пароль", "Пароль"}, true},
      {"cancel", {"x", nullptr}, false},
      {"nine wrong", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = MakeWindow();
    ScreenWatch watch(w.get());
    int asked = 0;
    for (const char* entry : c.entries) {
      dialogs_.Then([&, entry](QDialog& d) {
        ++asked;
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(w->windowHandle() == nullptr || !w->windowHandle()->isVisible());
        EXPECT_EQ(watch.shows, 0);
        EXPECT_EQ(watch.paints, 0);
        if (entry == nullptr) return int(QDialog::Rejected);
        Find<QLineEdit>(&d, "passwordEdit")->setText(Q(entry));
        return int(QDialog::Accepted);
      });
    }
    w->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(asked, static_cast<int>(c.entries.size()));
    EXPECT_EQ(w->EndRequested(), !c.opens);
    EXPECT_EQ(w->isVisible(), c.opens);
    EXPECT_EQ(watch.shows, c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(Find<QTableWidget>(w.get(), "displayList")->rowCount(), 1);
    }
  }
}

// A hidden start asks at the first showing from the tray, before the window is mapped; a
// second press on the icon while the dialog is up asks nothing more.
TEST_F(PasswordFlowTest, FromTheTrayThePasswordComesBeforeTheWindow) {
  platform::Profile settings;
  ASSERT_TRUE(admin::SetPassword(settings, "Пароль"));
  WriteSettings(settings.Bytes() + "ActivSeen=1\r\n[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = MakeWindow(/*trayAvailable=*/true);
  ASSERT_TRUE(w->StartsHidden());
  ScreenWatch watch(w.get());
  dialogs_.Then([&](QDialog& d) {
    w->TrayIconActivated(QSystemTrayIcon::Trigger);
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(watch.shows, 0);
    EXPECT_EQ(watch.paints, 0);
    Find<QLineEdit>(&d, "passwordEdit")->setText(Q("Пароль"));
    return int(QDialog::Accepted);
  });
  w->TrayIconActivated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(dialogs_.Pending(), 0u);
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(watch.shows, 1);
}

}  // namespace
