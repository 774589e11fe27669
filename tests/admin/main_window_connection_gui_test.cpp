// The connection tests and the message log in the real window, with a pseudo-terminal,
// a missing device or a refused TCP port as the display.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "admin/locale_texts.h"
#include "platform/ansi.h"
#include "tests/admin/main_window_fixture.h"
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

}  // namespace

TEST_F(ConnectionTest, UnsavedEditsAreSavedBeforeTheSendAndTheTimeGoesOut) {
  testing_support::PseudoTerminal display;
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing"));
  auto w = ShownWindow();
  w->ComboBoxComPorts->setEditText(QString::fromStdString(display.SlavePath()));
  ASSERT_TRUE(w->Unsaved());

  QTest::mouseClick(w->Button3, Qt::LeftButton);
  EXPECT_FALSE(w->Unsaved());
  EXPECT_NE(ReadSettings().find("fComPortName=" + display.SlavePath() + "\r\n"), std::string::npos);
  const std::string bytes = display.Read(40);
  ASSERT_EQ(bytes.size(), 40u);
  // Row 1 holds the time, centred; the lone carriage return ends it.
  EXPECT_NE(bytes.substr(0, 20).find(platform::ansi::FromUtf8("ВРЕМЯ: ")), std::string::npos) << bytes;
  const auto lines = LogLines(w->RichEdit1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].color, kGreen);
}

TEST_F(ConnectionTest, FailedSendsLogTheExactRedText) {
  testing_support::LoopbackListener unused;
  const int refused = testing_support::RefusedPort();
  testing_support::PseudoTerminal refusesTheSpeed;
  struct Case {
    std::string settings;
    std::vector<const char*> lines;
  } cases[] = {
      {SerialDisplay(5, "/dev/vorlan-missing"),
       {"Индикатор:5; Ошибка_1: Не возможно открыть СОМ-порт. Убедитесь в правильности имени СОМ порта, возможно, "
        "он занят другим приложением."}},
      {"[VORLANCD0]\r\nfNum=5\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(refused) + "\r\n",
       {"Индикатор: 5; Ошибка_1: Не возможно установить соединение.",
        "1. Проверьте правильность указания IP-адреса и TCP-порта.",
        "2. Ethernet-переходник весов должен работать в режиме: TCP-Server.",
        "3. Возможно, блокирует соединение Брандмауэр(Firewall)."}},
      // The device opens but refuses the line setting: the text never goes out, and is not logged as sent.
      {"[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComBaudRate=0\r\nfComPortName=" + refusesTheSpeed.SlavePath() + "\r\n",
       {"Индикатор:5; Ошибка_1: Не возможно открыть СОМ-порт. Убедитесь в правильности имени СОМ порта, возможно, "
        "он занят другим приложением."}},
      // A model the driver does not know: it holds no display under that number.
      {"[VORLANCD0]\r\nfNum=5\r\nfType=3\r\nfComPortName=/dev/vorlan-missing\r\n", {"Индикатор: 5; Ошибка_8"}},
  };
  for (const auto& c : cases) {
    WriteSettings(c.settings);
    auto w = ShownWindow();
    QTest::mouseClick(w->Button5, Qt::LeftButton);
    const auto lines = LogLines(w->RichEdit1);
    ASSERT_EQ(lines.size(), 1 + c.lines.size()) << c.settings;
    EXPECT_EQ(lines[0].color, kGrey);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[1 + i].text, Q(c.lines[i])) << c.settings;
      EXPECT_EQ(lines[1 + i].color, kRed) << i;
    }
  }
}

TEST_F(ConnectionTest, HintReplacesTheLogAndTheLinkClearsIt) {
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing"));
  auto w = ShownWindow();
  w->AddText("one", admin::LogColor::Green);
  w->AddText("two\r\nthree", admin::LogColor::Grey);
  ASSERT_EQ(LogLines(w->RichEdit1).size(), 3u);

  QTest::mouseClick(w->Button7, Qt::LeftButton);
  auto lines = LogLines(w->RichEdit1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].text.endsWith(
      Q(": Для даной модели не указаны спец параметры. (по умолчанию скорость СОМ-порта: 9600)")))
      << lines[0].text.toStdString();
  EXPECT_TRUE(lines[0].text.startsWith(admin::ShortDateText(QDate::currentDate())));
  EXPECT_EQ(lines[0].color, kRed);

  QTest::mouseClick(w->Label5, Qt::LeftButton);
  EXPECT_TRUE(LogLines(w->RichEdit1).empty());
}

TEST_F(ConnectionTest, WithoutASelectionTheSaveHappensButNothingIsSent) {
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing") + "[VORLANCD1]\r\nfNum=6\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto w = ShownWindow();
  QTest::mouseClick(w->ToolButton2, Qt::LeftButton);  // removes row 0 and leaves none selected
  ASSERT_EQ(w->SelectedRow(), -1);
  QTest::mouseClick(w->Button5, Qt::LeftButton);
  EXPECT_FALSE(w->Unsaved());
  EXPECT_EQ(ReadSettings().find("VORLANCD1"), std::string::npos);
  EXPECT_TRUE(LogLines(w->RichEdit1).empty());
}
