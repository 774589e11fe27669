// Start-up and the main window: layout and texts, the hidden start, the showing rules,
// the password at the first showing, closing, the update message, one instance.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "admin/qt/locale_clock.h"
#include "admin/core/password_store.h"
#include "admin/qt/program.h"
#include "admin/qt/password_dialog.h"
#include "platform/notify.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/support/program_run.h"

using namespace gui_testing;

namespace {

class StartupTest : public WindowTest {};

// Processes events until `done` or the time passed.
template <typename F>
bool WaitFor(F done, int timeoutMs = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QTest::qWait(10);
  return done();
}

}  // namespace

TEST_F(StartupTest, LayoutCaptionsAndTexts) {
  auto w = ShownWindow();
  // Two blanks between the closing parenthesis and "Версия": one of the design caption, one added.
  EXPECT_EQ(w->windowTitle(), Q("Адиминистирование драйвера индикатора клиента  (админ.версия: 1.0.2)  "
                                "Версия драйвера: 1.0.1 (20.11.2017)"));
  EXPECT_EQ(w->StatusPanels[0]->text(), Q("Версия драйвера: 1.0.1 (20.11.2017)"));
  const int widths[] = {250, 300, 50};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w->StatusPanels[i]->width(), widths[i]) << i;
  EXPECT_EQ(w->StatusPanels[1]->text(), "");
  EXPECT_EQ(w->minimumSize(), QSize(800, 600));
  EXPECT_EQ(w->font().pointSize(), 8);
  EXPECT_EQ(w->font().families().value(0), "Tahoma");

  EXPECT_EQ(w->ListScales->horizontalHeaderItem(0)->text(), Q("№"));
  EXPECT_EQ(w->ListScales->horizontalHeaderItem(1)->text(), Q("Список индикаторов"));
  EXPECT_EQ(w->ListScales->columnWidth(0), 45);
  EXPECT_EQ(w->ListScales->columnWidth(1), 220);
  EXPECT_TRUE(w->ListScales->font().bold());
  EXPECT_EQ(w->ListScales->font().pointSize(), 12);
  EXPECT_FALSE(w->ListScales->isSortingEnabled());
  EXPECT_EQ(w->ListScales->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(w->RichEdit1->font().pointSize(), 10);
  EXPECT_TRUE(w->RichEdit1->isReadOnly());

  EXPECT_EQ(w->PageControl1->tabText(0), Q("Подключение и тестирование индикатора клиента"));
  EXPECT_EQ(w->PageControl1->tabText(1), Q("Сервис"));
  const std::pair<QAbstractButton*, const char*> buttons[] = {
      {w->ToolButton1, "Добавить"},
      {w->ToolButton2, "Удалить"},
      {w->Button5, "Отправить строку"},
      {w->Button3, "Отправить текущее время"},
      {w->Button7, "Что нужно настроить в индикаторе"},
      {w->ButtonSourceCode, "Исходный код для подключения в 1С"},
      {w->Button4, "Загрузить прошивку..."},
      {w->Button12, "Защитить настройки паролем"},
      {w->ButtonClose, "Закрыть"},
      {w->ButtonApply, "Сохранить"},
      {w->RadioComPort, "COM-порт"},
      {w->RadioEthernet, "Ethernet"},
      {w->RadioButton1, "Переносить по символам"},
      {w->RadioButton2, "Переносить по строкам"},
      {w->CheckBoxLeaveConnect, "Не разрывать соединение"},
  };
  for (auto [button, text] : buttons) EXPECT_EQ(button->text(), Q(text)) << text;
  EXPECT_FALSE(w->ButtonSourceCode->isEnabled());
  EXPECT_FALSE(w->RadioButton1->isEnabled());
  EXPECT_FALSE(w->RadioButton2->isEnabled());
  EXPECT_FALSE(w->LabelTextOnDisplay->isEnabled());
  EXPECT_EQ(w->Label5->text(), Q("Очистить окно сообщений"));
  EXPECT_EQ(w->Label5->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(w->Memo1->toPlainText(), Q("Товар тест\n1х2.34\n567.89"));
  EXPECT_EQ(w->LabeledEditNum->maxLength(), 5);
  EXPECT_EQ(w->ComboBoxBaudRate->lineEdit()->maxLength(), 7);
  EXPECT_EQ(w->ComboBoxTcpPort->lineEdit()->maxLength(), 7);
  EXPECT_FALSE(w->ComboBoxVesType->isEditable());
  ASSERT_EQ(w->ComboBoxVesType->count(), 1);
  EXPECT_EQ(w->ComboBoxVesType->itemText(0), Q("0:  ZET-CD-20-2 (2 ряда по 20 символов)"));
  QStringList speeds;
  for (int i = 0; i < w->ComboBoxBaudRate->count(); ++i) speeds << w->ComboBoxBaudRate->itemText(i);
  EXPECT_EQ(speeds, (QStringList{"1200", "2400", "4800", "9600", "19200"}));
  EXPECT_EQ(w->ComboBoxTcpPort->itemText(0), "20108");
  EXPECT_EQ(w->TrayIcon()->toolTip(), "ScalesTrelmont");
  // Every widget fits the smallest window: no text cut at 800 x 600.
  w->showNormal();
  w->resize(800, 600);
  QApplication::processEvents();
  for (auto [button, text] : buttons)
    EXPECT_GE(button->width(), button->sizeHint().width() - 12) << text;
}

TEST_F(StartupTest, ActivSeenStartsInTheTrayAndTheLeftClickShowsAndLoadsAgain) {
  WriteSettings("[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=3\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = MakeWindow(/*trayAvailable=*/true);
  EXPECT_TRUE(w->StartsHidden());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Vr1Counter::calls, 1);  // loaded once at creation

  w->TrayIconMessage(QSystemTrayIcon::Context);  // the right button does nothing
  w->TrayIconMessage(QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(w->isVisible());
  w->TrayIconMessage(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Vr1Counter::calls, 2);
  EXPECT_EQ(w->ListScales->rowCount(), 1);

  // Without a tray the window must be shown, or the program could not be reached.
  auto noTray = MakeWindow(/*trayAvailable=*/false);
  EXPECT_FALSE(noTray->StartsHidden());
}

TEST_F(StartupTest, ShowingReloadsButRestoringFromMinimisedKeepsTheEdits) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = ShownWindow();
  ASSERT_EQ(Vr1Counter::calls, 2);  // creation and first showing
  QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
  w->AddText("kept", admin::LogColor::Green);

  w->showMinimized();
  QApplication::processEvents();
  w->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(w->ListScales->rowCount(), 2);
  EXPECT_TRUE(w->Unsaved());
  EXPECT_EQ(LogLines(w->RichEdit1).size(), 1u);
  EXPECT_EQ(Vr1Counter::calls, 2);

  // Hidden and shown again: the showing steps run (log cleared, records reloaded).
  w->hide();
  w->show();
  EXPECT_EQ(Vr1Counter::calls, 3);
  EXPECT_EQ(w->ListScales->rowCount(), 1);
  EXPECT_TRUE(LogLines(w->RichEdit1).empty());
}

TEST_F(StartupTest, CloseAsksOnlyWithUnsavedChangesAndFollowsTheAnswer) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  {
    auto w = ShownWindow();
    EXPECT_TRUE(w->close());  // nothing changed: no question
    EXPECT_TRUE(dialogs_.shown.empty());
  }
  const std::string original = ReadSettings();
  struct Case {
    QMessageBox::StandardButton answer;
    bool closes;
    bool saved;
  } cases[] = {{QMessageBox::Cancel, false, false}, {QMessageBox::No, true, false}, {QMessageBox::Yes, true, true}};
  for (const auto& c : cases) {
    WriteSettings(original);
    dialogs_.shown.clear();
    auto w = ShownWindow();
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    w->ComboBoxComPorts->setEditText("/dev/vorlan-missing");
    dialogs_.Button(c.answer);
    QTest::mouseClick(w->ButtonClose, Qt::LeftButton);
    ASSERT_EQ(dialogs_.shown.size(), 1u) << c.answer;
    EXPECT_EQ(dialogs_.shown[0].text, Q("Сохранить изменения?"));
    EXPECT_EQ(dialogs_.shown[0].title, Q("Сохранить изменения?"));
    EXPECT_EQ(dialogs_.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(w->isVisible(), !c.closes) << c.answer;
    EXPECT_EQ(w->Unsaved(), !c.saved) << c.answer;
    EXPECT_EQ(ReadSettings().find("VORLANCD1") != std::string::npos, c.saved) << c.answer;
  }
}

TEST_F(StartupTest, PasswordIsAskedAtTheFirstShowingOnly) {
  platform::Profile settings;
  ASSERT_TRUE(admin::SetPassword(settings, "Пароль"));
  WriteSettings(settings.Bytes() + "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");

  auto enter = [this](const char* text) {
    dialogs_.Then([text](QDialog& d) {
      auto& pass = dynamic_cast<admin::TFPass&>(d);
      EXPECT_EQ(pass.windowTitle(), Q("Драйвер весов: Пароль"));
      EXPECT_EQ(pass.Label1->text(), Q("Введите пароль"));
      EXPECT_EQ(pass.Edit1->text(), "");  // empty at every entry
      EXPECT_EQ(pass.Edit1->echoMode(), QLineEdit::Password);
      pass.Edit1->setText(Q(text));
      return int(QDialog::Accepted);
    });
  };
  for (int i = 0; i < 8; ++i) enter("пароль");
  enter("Пароль");
  auto w = ShownWindow();
  EXPECT_EQ(dialogs_.Pending(), 0u);
  EXPECT_FALSE(w->EndRequested());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Vr1Counter::calls, 2);
  // Shown again later in the same run: no second question.
  w->hide();
  w->show();
  EXPECT_EQ(dialogs_.shown.size(), 9u);
}

TEST_F(StartupTest, NineWrongEntriesOrACancelEndTheProgramWithoutLoading) {
  platform::Profile settings;
  ASSERT_TRUE(admin::SetPassword(settings, "secret"));
  WriteSettings(settings.Bytes());
  for (int wrong : {9, 0}) {
    dialogs_.shown.clear();
    for (int i = 0; i < wrong; ++i)
      dialogs_.Then([](QDialog& d) {
        dynamic_cast<admin::TFPass&>(d).Edit1->setText("Secret");
        return int(QDialog::Accepted);
      });
    if (wrong == 0) dialogs_.Then([](QDialog&) { return int(QDialog::Rejected); });
    Vr1Counter::calls = 0;
    auto w = MakeWindow();
    w->show();
    EXPECT_TRUE(w->EndRequested()) << wrong;
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Vr1Counter::calls, 1) << wrong;  // only the load at creation
    EXPECT_EQ(dialogs_.shown.size(), wrong == 0 ? 1u : 9u);
  }
  EXPECT_EQ(ReadSettings(), settings.Bytes());
}

TEST_F(StartupTest, UpdateMessageIsLoggedInGreen) {
  auto w = ShownWindow();
  const std::string displayctl = testing_support::BinDir() + "/displayctl";
  auto sent = testing_support::RunProgram(displayctl, {"notify", "1234", "12345"});
  ASSERT_EQ(sent.exitCode, 0) << sent.err;
  ASSERT_TRUE(WaitFor([&] { return !LogLines(w->RichEdit1).empty(); }));
  // A datagram of another size is dropped; the next good one is logged after the first.
  const std::string socketPath = runtime_.Path() + "/vorlancd/WM_UPDATE_VORLANCD1CDRIVER_V1_0_0";
  ASSERT_TRUE(std::filesystem::exists(socketPath));
  std::string error;
  ASSERT_TRUE(platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {1000, -100}, error)) << error;
  ASSERT_TRUE(WaitFor([&] { return LogLines(w->RichEdit1).size() >= 2; }));

  const auto lines = LogLines(w->RichEdit1);
  ASSERT_EQ(lines.size(), 2u);
  // The time stamp, then the values with nothing else between the pieces.
  const QRegularExpression first(Q("^(.+\\d)  Вес:1\\.234;  Цена:123\\.45$"));
  const auto match = first.match(lines[0].text);
  ASSERT_TRUE(match.hasMatch()) << lines[0].text.toStdString();
  EXPECT_TRUE(match.captured(1).startsWith(admin::ShortDateText(QDate::currentDate()) + " "))
      << match.captured(1).toStdString();
  EXPECT_TRUE(lines[1].text.endsWith(Q("  Вес:1;  Цена:-1"))) << lines[1].text.toStdString();
  for (const auto& l : lines) EXPECT_EQ(l.color, QColor(0, 128, 0));

  // displayctl's own checks: numbers out of range are bad usage.
  for (auto args : {std::vector<std::string>{"notify", "-1", "0"}, {"notify", "1", "2147483648"}, {"notify", "1"}})
    EXPECT_EQ(testing_support::RunProgram(displayctl, args).exitCode, 2) << args.back();
  w.reset();  // no receiver any more
  auto refused = testing_support::RunProgram(displayctl, {"notify", "1", "2"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("not running"), std::string::npos) << refused.err;
}

namespace {

// DisplayAdmin with the driver and the link library copied beside it, in a directory of the test.
class InstalledCopy {
 public:
  explicit InstalledCopy(bool withDriver = true, bool withLinkLibrary = true) {
    Copy("DisplayAdmin");
    if (withDriver) Copy("VorlanCDComServer.so");
    if (withLinkLibrary && std::filesystem::exists(testing_support::BinDir() + "/libzetlc.so")) Copy("libzetlc.so");
  }
  std::string Program() const { return dir_.File("DisplayAdmin"); }
  const std::string& Dir() const { return dir_.Path(); }

 private:
  void Copy(const std::string& name) {
    std::filesystem::copy_file(testing_support::BinDir() + "/" + name, dir_.File(name));
  }
  testing_support::TempDir dir_;
};

}  // namespace

TEST_F(StartupTest, SecondStartIsRefusedAndTheFirstIsUntouched) {
  InstalledCopy copy;
  testing_support::WriteFile(copy.Dir() + "/settings.ini", "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  const pid_t first = fork();
  if (first == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(copy.Program().c_str(), copy.Program().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first instance is up once its update message is there.
  std::string error;
  ASSERT_TRUE(WaitFor([&] { return platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {1, 1}, error); },
                      10000))
      << error;

  dialogs_.Button(QMessageBox::Ok);
  admin::ProgramOptions options;
  options.settingsPath = SettingsPath();
  options.driver = Driver();
  bool started = false;
  options.afterStart = [&](admin::TFMain&) { started = true; };
  EXPECT_EQ(admin::RunMainWindow(options), 0);
  EXPECT_FALSE(started);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, Q("Одна копия программы уже запущена!"));
  EXPECT_EQ(dialogs_.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs_.shown[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(Vr1Counter::calls, 0);

  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);  // still running
  EXPECT_TRUE(platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {2, 2}, error)) << error;
  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
}

TEST(InstalledProgram, DoesNotStartWithoutTheDriverOrTheLinkLibrary) {
  {
    InstalledCopy copy(/*withDriver=*/false);
    const auto run = testing_support::RunProgram(copy.Program(), {});
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_NE(run.err.find("VorlanCDComServer.so"), std::string::npos) << run.err;
  }
  if (!std::filesystem::exists(testing_support::BinDir() + "/libzetlc.so")) GTEST_SKIP() << "no link library built";
  InstalledCopy copy(/*withDriver=*/true, /*withLinkLibrary=*/false);
  const auto run = testing_support::RunProgram(copy.Program(), {});
  EXPECT_EQ(run.exitCode, 127);
  EXPECT_NE(run.err.find("libzetlc.so"), std::string::npos) << run.err;
}
