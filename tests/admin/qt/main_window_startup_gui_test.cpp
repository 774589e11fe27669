// The main window on Qt: layout and texts, the tray, the showing rules, the close button
// and box, the update message on its socket, one instance, and the program's start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <functional>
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
#include "admin/qt/program.h"
#include "platform/notify.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"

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
  const QObject* root = w.get();
  // The model's caption and version in the title and the first panel.
  EXPECT_EQ(w->windowTitle(), QString::fromStdString(w->Model().Caption()));
  EXPECT_EQ(w->windowTitle(), Q("Адиминистирование драйвера индикатора клиента  (админ.версия: 1.0.2)  "
                                "Версия драйвера: 1.0.1 (20.11.2017)"));
  const char* panels[] = {"statusPanel0", "statusPanel1", "statusPanel2"};
  const int widths[] = {250, 300, 50};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Find<QLabel>(root, panels[i])->width(), widths[i]) << i;
  EXPECT_EQ(Find<QLabel>(root, "statusPanel0")->text(), Q("Версия драйвера: 1.0.1 (20.11.2017)"));
  EXPECT_EQ(Find<QLabel>(root, "statusPanel1")->text(), "");
  EXPECT_EQ(w->minimumSize(), QSize(800, 600));
  EXPECT_EQ(w->font().pointSize(), 8);
  EXPECT_EQ(w->font().families().value(0), "Tahoma");

  auto* list = Find<QTableWidget>(root, "displayList");
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), Q("№"));
  EXPECT_EQ(list->horizontalHeaderItem(1)->text(), Q("Список индикаторов"));
  EXPECT_EQ(list->columnWidth(0), 45);
  EXPECT_EQ(list->columnWidth(1), 220);
  EXPECT_TRUE(list->font().bold());
  EXPECT_EQ(list->font().pointSize(), 12);
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  auto* log = Find<QTextEdit>(root, "messageLog");
  EXPECT_EQ(log->font().pointSize(), 10);
  EXPECT_TRUE(log->isReadOnly());

  auto* pages = Find<QTabWidget>(root, "pages");
  EXPECT_EQ(pages->tabText(0), Q("Подключение и тестирование индикатора клиента"));
  EXPECT_EQ(pages->tabText(1), Q("Сервис"));
  const std::pair<const char*, const char*> buttons[] = {
      {"addDisplayButton", "Добавить"},
      {"removeDisplayButton", "Удалить"},
      {"sendTextButton", "Отправить строку"},
      {"sendTimeButton", "Отправить текущее время"},
      {"setupHintButton", "Что нужно настроить в индикаторе"},
      {"sourceCodeButton", "Исходный код для подключения в 1С"},
      {"loadFirmwareButton", "Загрузить прошивку..."},
      {"passwordButton", "Защитить настройки паролем"},
      {"closeButton", "Закрыть"},
      {"saveButton", "Сохранить"},
      {"serialPortRadio", "COM-порт"},
      {"ethernetRadio", "Ethernet"},
      {"wrapByCharactersRadio", "Переносить по символам"},
      {"wrapByLinesRadio", "Переносить по строкам"},
      {"keepConnectionCheck", "Не разрывать соединение"},
  };
  for (auto [name, text] : buttons) EXPECT_EQ(Find<QAbstractButton>(root, name)->text(), Q(text)) << name;
  for (const char* disabled : {"sourceCodeButton", "wrapByCharactersRadio", "wrapByLinesRadio", "wrappingLabel"})
    EXPECT_FALSE(Find<QWidget>(root, disabled)->isEnabled()) << disabled;
  auto* clear = Find<QLabel>(root, "clearLogLabel");
  EXPECT_EQ(clear->text(), Q("Очистить окно сообщений"));
  EXPECT_EQ(clear->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Find<QPlainTextEdit>(root, "testTextEdit")->toPlainText(), Q("Товар тест\n1х2.34\n567.89"));
  EXPECT_EQ(Find<QLineEdit>(root, "numberEdit")->maxLength(), 5);
  auto* speed = Find<QComboBox>(root, "baudRateCombo");
  auto* port = Find<QComboBox>(root, "tcpPortCombo");
  auto* model = Find<QComboBox>(root, "modelCombo");
  EXPECT_EQ(speed->lineEdit()->maxLength(), 7);
  EXPECT_EQ(port->lineEdit()->maxLength(), 7);
  EXPECT_FALSE(model->isEditable());
  ASSERT_EQ(model->count(), 1);
  EXPECT_EQ(model->itemText(0), Q("0:  ZET-CD-20-2 (2 ряда по 20 символов)"));
  QStringList speeds;
  for (int i = 0; i < speed->count(); ++i) speeds << speed->itemText(i);
  EXPECT_EQ(speeds, (QStringList{"1200", "2400", "4800", "9600", "19200"}));
  EXPECT_EQ(port->itemText(0), "20108");
  EXPECT_EQ(w->TrayIcon()->toolTip(), "ScalesTrelmont");
  // Every widget fits the smallest window: no text cut at 800 x 600.
  w->showNormal();
  w->resize(800, 600);
  QApplication::processEvents();
  for (auto [name, text] : buttons) {
    auto* button = Find<QAbstractButton>(root, name);
    EXPECT_GE(button->width(), button->sizeHint().width() - 12) << name;
  }
}

TEST_F(StartupTest, ActivSeenStartsInTheTrayAndTheLeftClickShowsAndLoadsAgain) {
  WriteSettings("[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=3\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = MakeWindow(/*trayAvailable=*/true);
  EXPECT_TRUE(w->StartsHidden());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Vr1Counter::calls, 1);  // loaded once at creation

  w->TrayIconActivated(QSystemTrayIcon::Context);  // the right button does nothing
  w->TrayIconActivated(QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(w->isVisible());
  w->TrayIconActivated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Vr1Counter::calls, 2);
  EXPECT_EQ(Find<QTableWidget>(w.get(), "displayList")->rowCount(), 1);

  // Without a tray the window must be shown, or the program could not be reached.
  auto noTray = MakeWindow(/*trayAvailable=*/false);
  EXPECT_FALSE(noTray->StartsHidden());
}

// In the tray the tool holds no display either: displayctl (as 1C) reaches a display that
// keeps its connection while the tool waits there.
TEST_F(StartupTest, InTheTrayAKeptDisplayIsFreeForOthers) {
  testing_support::PseudoTerminal display;
  WriteSettings("[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=3\r\nfLeaveConnect=1\r\nfComPortName=" +
                display.SlavePath() + "\r\n");
  auto w = MakeWindow(/*trayAvailable=*/true);
  ASSERT_TRUE(w->StartsHidden());
  const auto sent = testing_support::RunProgram(testing_support::BinDir() + "/displayctl",
                                                {"send", "--settings", SettingsPath(), "3", "till"});
  EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  EXPECT_EQ(display.Read(40).size(), 40u);
}

TEST_F(StartupTest, ShowingReloadsButRestoringFromMinimisedKeepsTheEdits) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = ShownWindow();
  ASSERT_EQ(Vr1Counter::calls, 2);  // creation and first showing
  auto* list = Find<QTableWidget>(w.get(), "displayList");
  auto* log = Find<QTextEdit>(w.get(), "messageLog");
  QTest::mouseClick(Find<QToolButton>(w.get(), "addDisplayButton"), Qt::LeftButton);
  w->Model().AddText("kept", admin::LogColor::Green);

  w->showMinimized();
  QApplication::processEvents();
  w->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(list->rowCount(), 2);
  EXPECT_TRUE(w->Model().Unsaved());
  EXPECT_EQ(LogLines(log).size(), 1u);
  EXPECT_EQ(Vr1Counter::calls, 2);

  // Hidden and shown again: the showing steps run (log cleared, records reloaded).
  w->hide();
  w->show();
  EXPECT_EQ(Vr1Counter::calls, 3);
  EXPECT_EQ(list->rowCount(), 1);
  EXPECT_TRUE(LogLines(log).empty());
}

// The close button and the close box both ask the model; its question is a real box.
TEST_F(StartupTest, CloseButtonAndCloseBoxAskWithUnsavedChanges) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  {
    auto w = ShownWindow();
    QTest::mouseClick(Find<QPushButton>(w.get(), "closeButton"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());  // nothing changed: no question
    EXPECT_TRUE(dialogs_.shown.empty());
  }
  const std::function<void(admin::MainWindow&)> closers[] = {
      [](admin::MainWindow& w) { QTest::mouseClick(Find<QPushButton>(&w, "closeButton"), Qt::LeftButton); },
      [](admin::MainWindow& w) { w.close(); },
  };
  for (const auto& closeNow : closers) {
    dialogs_.shown.clear();
    auto w = ShownWindow();
    QTest::mouseClick(Find<QToolButton>(w.get(), "addDisplayButton"), Qt::LeftButton);
    dialogs_.Button(QMessageBox::Cancel);
    closeNow(*w);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, Q("Сохранить изменения?"));
    EXPECT_EQ(dialogs_.shown[0].title, Q("Сохранить изменения?"));
    EXPECT_EQ(dialogs_.shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(w->isVisible());
    dialogs_.Button(QMessageBox::No);
    closeNow(*w);
    EXPECT_FALSE(w->isVisible());
  }
}

TEST_F(StartupTest, UpdateMessageIsLoggedInGreen) {
  auto w = ShownWindow();
  auto* log = Find<QTextEdit>(w.get(), "messageLog");
  const std::string displayctl = testing_support::BinDir() + "/displayctl";
  auto sent = testing_support::RunProgram(displayctl, {"notify", "1234", "12345"});
  ASSERT_EQ(sent.exitCode, 0) << sent.err;
  ASSERT_TRUE(WaitFor([&] { return !LogLines(log).empty(); }));
  // A datagram of another size is dropped; the next good one is logged after the first.
  const std::string socketPath = runtime_.Path() + "/vorlancd/WM_UPDATE_VORLANCD1CDRIVER_V1_0_0";
  ASSERT_TRUE(std::filesystem::exists(socketPath));
  std::string error;
  ASSERT_TRUE(platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {1000, -100}, error)) << error;
  ASSERT_TRUE(WaitFor([&] { return LogLines(log).size() >= 2; }));

  const auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 2u);
  // The time stamp in the user's formats, then the values with nothing else between the pieces.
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

// Starts the installed copy on the offscreen platform; its process once it is up (its update
// message is there: the settings have been loaded by then), else -1.
pid_t StartInstalled(const InstalledCopy& copy) {
  const pid_t program = fork();
  if (program == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(copy.Program().c_str(), copy.Program().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string error;
  if (WaitFor([&] { return platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {1, 1}, error); }, 10000))
    return program;
  ADD_FAILURE() << "the program did not come up: " << error;
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  return -1;
}

}  // namespace

TEST_F(StartupTest, SecondStartIsRefusedAndTheFirstIsUntouched) {
  InstalledCopy copy;
  testing_support::WriteFile(copy.Dir() + "/settings.ini", "[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n");
  const pid_t first = StartInstalled(copy);
  ASSERT_GT(first, 0);

  dialogs_.Button(QMessageBox::Ok);
  admin::ProgramOptions options;
  options.settingsPath = SettingsPath();
  options.driver = Driver();
  bool started = false;
  options.afterStart = [&](admin::MainWindow&) { started = true; };
  EXPECT_EQ(admin::RunMainWindow(options), 0);
  EXPECT_FALSE(started);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, Q("Одна копия программы уже запущена!"));
  EXPECT_EQ(dialogs_.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs_.shown[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(Vr1Counter::calls, 0);

  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);  // still running
  std::string error;
  EXPECT_TRUE(platform::SendNotify("WM_UPDATE_VORLANCD1CDRIVER_V1_0_0", {2, 2}, error)) << error;
  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
}

// The program as installed, beside displayctl: a display that keeps its connection is not
// held by the running tool.
TEST_F(StartupTest, TheRunningProgramHoldsNoDisplay) {
  InstalledCopy copy;
  testing_support::PseudoTerminal display;
  const std::string settings = copy.Dir() + "/settings.ini";
  testing_support::WriteFile(settings,
                             "[VORLANCD0]\r\nfNum=1\r\nfLeaveConnect=1\r\nfComPortName=" + display.SlavePath() + "\r\n");
  const pid_t program = StartInstalled(copy);
  ASSERT_GT(program, 0);
  const auto sent = testing_support::RunProgram(testing_support::BinDir() + "/displayctl",
                                                {"send", "--settings", settings, "1", "till"});
  EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  EXPECT_EQ(display.Read(40).size(), 40u);
  EXPECT_EQ(waitpid(program, nullptr, WNOHANG), 0) << "the tool ended";
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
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
