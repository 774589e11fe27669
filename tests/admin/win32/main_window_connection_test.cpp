// The connection tests on the window API: sends through COM5 and over TCP into display-sim,
// the log's entries with their colours, the hint and the clearing.
#include "admin/win32/control_ids.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class Connection : public ShellTest {
 protected:
  // The display-sims the Linux side started: one behind COM5, one on a loopback TCP port.
  void SetUp() override {
    ShellTest::SetUp();
    serialLog_ = Environment("VORLAN_TEST_SERIAL_LOG");
    tcpLog_ = Environment("VORLAN_TEST_TCP_LOG");
    tcpPort_ = Environment("VORLAN_TEST_TCP_PORT");
    ASSERT_FALSE(serialLog_.empty() || tcpLog_.empty() || tcpPort_.empty()) << "the Linux side names the display-sims";
  }
  // Waits until display-sim's log holds `text` (UTF-8).
  bool Shows(const std::string& log, const std::string& text) {
    return PumpUntil([&] { return ReadBytes(log).find(text) != std::string::npos; });
  }
  std::string serialLog_, tcpLog_, tcpPort_;
};

}  // namespace

TEST_F(Connection, SendsThroughCom5AndOverTcpAreLoggedInColour) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\nfComPortName=COM5\r\n"
                "[VORLANCD1]\r\nfNum=2\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + tcpPort_ + "\r\n");
  auto w = ShownWindow();
  HWND h = w->Handle();
  HWND log = GetDlgItem(h, kMessageLog);

  Type(h, kTestTextEdit, L"Касса 3\r\nКофе\r\n99.50");
  Click(h, kSendTextButton);
  // The first line centred on row 1, the second on row 2, the third right-aligned after it.
  EXPECT_TRUE(Shows(serialLog_, "|      Касса 3       |Кофе           99.50|")) << ReadBytes(serialLog_);
  auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].color, kGrey);
  EXPECT_EQ(lines[1].text, L" Строка отправлена на Индикатор.");
  EXPECT_EQ(lines[1].color, kGreen);

  ChooseRow(GetDlgItem(h, kDisplayList), 1);
  Click(h, kSendTimeButton);
  EXPECT_TRUE(Shows(tcpLog_, "ВРЕМЯ:")) << ReadBytes(tcpLog_);
  lines = LogLines(log);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].color, kGreen);
  Snapshot(h, "main-window");
}

TEST_F(Connection, AFailedSendIsRedAndTheHintReplacesTheLog) {
  WriteSettings("[VORLANCD0]\r\nfNum=3\r\nfComPortName=COM9\r\n");
  auto w = ShownWindow();
  HWND h = w->Handle();
  HWND log = GetDlgItem(h, kMessageLog);
  Click(h, kSendTextButton);
  auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text,
            L"Индикатор:3; Ошибка_1: Не возможно открыть СОМ-порт. Убедитесь в правильности имени СОМ порта, "
            L"возможно, он занят другим приложением.");
  EXPECT_EQ(lines[1].color, kRed);
  // The system's reason, in the language Windows speaks here, as an entry of its own.
  EXPECT_EQ(lines[2].text, L"Файл не найден.");
  EXPECT_EQ(lines[2].color, kRed);

  Click(h, kSetupHintButton);
  lines = LogLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find(L": Для даной модели не указаны спец параметры."), std::wstring::npos);
  EXPECT_EQ(lines[0].color, kRed);

  // The link under the log.
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(kClearLogLabel, STN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(h, kClearLogLabel)));
  EXPECT_TRUE(LogLines(log).empty());
}
