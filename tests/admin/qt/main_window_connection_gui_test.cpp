// The connection tests' buttons and the message log in the real window: each button calls
// the model, and its entries show in the log with their colours. The texts and the rules
// are the model's tests.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <filesystem>

#include "admin/qt/locale_clock.h"
#include "platform/ansi.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"

using namespace gui_testing;

namespace {

const QColor kGrey(128, 128, 128), kGreen(0, 128, 0), kRed(255, 0, 0);

std::string SerialDisplay(int num, const std::string& device) {
  return "[VORLANCD0]\r\nfNum=" + std::to_string(num) + "\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfComPortName=" +
         device + "\r\n";
}

class ConnectionTest : public WindowTest {};

// The test text as the text box holds it reaches display-sim; the log shows the time stamp
// in the user's formats in grey and the success in green.
TEST_F(ConnectionTest, SendButtonSendsTheTextBoxToTheDisplay) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  testing_support::DisplaySimProcess sim({"--pty", simDir.File("display"), "--baud", "9600"}, simDir.Path());
  ASSERT_TRUE(sim.Started());
  WriteSettings(SerialDisplay(5, sim.Address()));
  auto w = ShownWindow();
  Find<QPlainTextEdit>(w.get(), "testTextEdit")->setPlainText(Q("Товар тест\n1х2.34\n567.89"));

  QTest::mouseClick(Find<QPushButton>(w.get(), "sendTextButton"), Qt::LeftButton);
  const auto frames = sim.WaitForFrames(1);
  ASSERT_GE(frames.size(), 1u) << sim.LogText();
  EXPECT_EQ(frames.back().row1, "     Товар тест     ");
  EXPECT_EQ(frames.back().row2, "1х2.34        567.89");

  const auto lines = LogLines(Find<QTextEdit>(w.get(), "messageLog"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].color, kGrey);
  EXPECT_TRUE(lines[0].text.startsWith(admin::ShortDateText(QDate::currentDate()) + " ")) << lines[0].text.toStdString();
  EXPECT_EQ(lines[1].text, Q(" Строка отправлена на Индикатор."));
  EXPECT_EQ(lines[1].color, kGreen);
}

TEST_F(ConnectionTest, TimeButtonSendsTheTimeAndAFailureIsRedOverSeveralLines) {
  testing_support::PseudoTerminal display;
  WriteSettings(SerialDisplay(5, display.SlavePath()));
  auto w = ShownWindow();
  auto* log = Find<QTextEdit>(w.get(), "messageLog");
  QTest::mouseClick(Find<QPushButton>(w.get(), "sendTimeButton"), Qt::LeftButton);
  const std::string bytes = display.Read(40);
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_NE(bytes.substr(0, 20).find(platform::ansi::FromUtf8("ВРЕМЯ: ")), std::string::npos) << bytes;
  ASSERT_EQ(LogLines(log).size(), 2u);

  // A display over TCP that refuses: one red entry of four lines, then the system's reason.
  WriteSettings("[VORLANCD0]\r\nfNum=5\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" +
                std::to_string(testing_support::RefusedPort()) + "\r\n");
  auto refused = ShownWindow();
  log = Find<QTextEdit>(refused.get(), "messageLog");
  QTest::mouseClick(Find<QPushButton>(refused.get(), "sendTextButton"), Qt::LeftButton);
  const auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].color, kGrey);
  EXPECT_EQ(lines[1].text, Q("Индикатор: 5; Ошибка_1: Не возможно установить соединение."));
  EXPECT_EQ(lines[4].text, Q("3. Возможно, блокирует соединение Брандмауэр(Firewall)."));
  EXPECT_EQ(lines[5].text, Q("Connection refused"));
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].color, kRed) << i;
}

TEST_F(ConnectionTest, HintButtonReplacesTheLogAndTheLinkClearsIt) {
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing"));
  auto w = ShownWindow();
  auto* log = Find<QTextEdit>(w.get(), "messageLog");
  w->Model().AddText("one", admin::LogColor::Green);
  w->Model().AddText("two\r\nthree", admin::LogColor::Grey);
  ASSERT_EQ(LogLines(log).size(), 3u);

  QTest::mouseClick(Find<QPushButton>(w.get(), "setupHintButton"), Qt::LeftButton);
  auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].text.endsWith(
      Q(": Для даной модели не указаны спец параметры. (по умолчанию скорость СОМ-порта: 9600)")))
      << lines[0].text.toStdString();
  EXPECT_EQ(lines[0].color, kRed);

  QTest::mouseClick(Find<QLabel>(w.get(), "clearLogLabel"), Qt::LeftButton);
  EXPECT_TRUE(LogLines(log).empty());
  EXPECT_TRUE(w->Model().Log().empty());
}

}  // namespace
