// The connection tests and the message log of the main window model, with a
// pseudo-terminal, display-sim, a missing device or a refused TCP port as the display.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "platform/serial.h"
#include "tests/admin/core/main_window_model_fixture.h"
#include "tests/support/device_holder.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"

using namespace model_testing;
using admin::LogColor;
using admin::LogEntry;
using Log = std::vector<LogEntry>;

namespace {

std::string SerialDisplay(int num, const std::string& device) {
  return "[VORLANCD0]\r\nfNum=" + std::to_string(num) + "\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfComPortName=" +
         device + "\r\n";
}

class ConnectionModelTest : public MainWindowModelTest {};

TEST_F(ConnectionModelTest, UnsavedEditsAreSavedBeforeTheSendAndTheTimeGoesOut) {
  testing_support::PseudoTerminal display;
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing"));
  auto& m = Shown();
  m.EditSerialPort(display.SlavePath());
  ASSERT_TRUE(m.Unsaved());

  m.SendCurrentTime();
  EXPECT_FALSE(m.Unsaved());
  EXPECT_NE(ReadSettings().find("fComPortName=" + display.SlavePath() + "\r\n"), std::string::npos);
  const std::string bytes = display.Read(40);
  ASSERT_EQ(bytes.size(), 40u);
  // The time and the date of the clock; the lone carriage return ends the first row.
  EXPECT_EQ(platform::ansi::ToUtf8(bytes.substr(0, 20)), "   ВРЕМЯ: 9:05:07   ");
  EXPECT_EQ(platform::ansi::ToUtf8(bytes.substr(20)), "  ДАТА: 01.02.2024  ");
  EXPECT_EQ(m.Log(), (Log{{kStamp, LogColor::Grey}, {" Строка отправлена на Индикатор.", LogColor::Green}}));
  EXPECT_EQ(view_->log, m.Log());
}

TEST_F(ConnectionModelTest, TheTypedTextGoesToDisplaySimAndIsLoggedInGreen) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  testing_support::DisplaySimProcess sim({"--pty", simDir.File("display"), "--baud", "9600"}, simDir.Path());
  ASSERT_TRUE(sim.Started());
  WriteSettings(SerialDisplay(5, sim.Address()));
  auto& m = Shown();

  // Lines as a text control gives them: joined with a line feed alone.
  m.SendTypedText("Товар тест\n1х2.34\n567.89");
  const auto frames = sim.WaitForFrames(1);
  ASSERT_GE(frames.size(), 1u) << sim.LogText();
  EXPECT_EQ(frames.back().row1, "     Товар тест     ");
  EXPECT_EQ(frames.back().row2, "1х2.34        567.89");
  EXPECT_EQ(m.Log(), (Log{{kStamp, LogColor::Grey}, {" Строка отправлена на Индикатор.", LogColor::Green}}));
}

// The technician's first test: a display just added, as it comes from its box. The new
// entry's speed and the display's own agree, so the glass shows the text.
TEST_F(ConnectionModelTest, ADisplayJustAddedShowsTheTextOfAFirstTest) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  testing_support::DisplaySimProcess asDelivered({"--pty", simDir.File("display")}, simDir.Path());
  ASSERT_TRUE(asDelivered.Started());
  auto& m = Shown();
  m.AddDisplay();
  m.EditSerialPort(asDelivered.Address());

  m.SendTypedText("Проверка");
  const auto frames = asDelivered.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u) << asDelivered.LogText();
  EXPECT_EQ(frames[0].row1, "      Проверка      ");
  EXPECT_EQ(frames[0].note, "") << "the speeds agree";
  EXPECT_EQ(m.Log(), (Log{{kStamp, LogColor::Grey}, {" Строка отправлена на Индикатор.", LogColor::Green}}));
}

TEST_F(ConnectionModelTest, FailedSendsLogTheExactRedText) {
  testing_support::LoopbackListener unused;
  const int refused = testing_support::RefusedPort();
  testing_support::PseudoTerminal refusesTheSpeed;
  const std::string serialFailed =
      "Индикатор:5; Ошибка_1: Не возможно открыть СОМ-порт. Убедитесь в правильности имени СОМ порта, возможно, "
      "он занят другим приложением.";
  struct Case {
    std::string settings;
    std::string entry;
    std::string reason;  // the second red entry; none when empty
  } cases[] = {
      {SerialDisplay(5, "/dev/vorlan-missing"), serialFailed, "No such file or directory"},
      {"[VORLANCD0]\r\nfNum=5\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(refused) + "\r\n",
       "Индикатор: 5; Ошибка_1: Не возможно установить соединение.\r\n"
       "1. Проверьте правильность указания IP-адреса и TCP-порта.\r\n"
       "2. Ethernet-переходник весов должен работать в режиме: TCP-Server.\r\n"
       "3. Возможно, блокирует соединение Брандмауэр(Firewall).",
       "Connection refused"},
      // The device opens but refuses the line setting: the text never goes out, and is not logged as sent.
      {"[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComBaudRate=0\r\nfComPortName=" + refusesTheSpeed.SlavePath() + "\r\n",
       serialFailed, "Invalid argument"},
      // A model the driver does not know: it holds no display under that number, and knows no reason.
      {"[VORLANCD0]\r\nfNum=5\r\nfType=3\r\nfComPortName=/dev/vorlan-missing\r\n", "Индикатор: 5; Ошибка_8", ""},
  };
  for (const auto& c : cases) {
    WriteSettings(c.settings);
    auto& m = Shown();
    m.SendTypedText("x");
    Log expected{{kStamp, LogColor::Grey}, {c.entry, LogColor::Red}};
    if (!c.reason.empty()) expected.push_back({c.reason, LogColor::Red});
    EXPECT_EQ(m.Log(), expected) << c.settings;
    EXPECT_EQ(view_->log, expected);
  }
}

// A till's program holds the display as the driver does: the log names it after the reason.
TEST_F(ConnectionModelTest, ABusyDeviceIsLoggedWithTheProgramThatHoldsIt) {
  testing_support::PseudoTerminal display;
  testing_support::DeviceHolder holder(display.SlavePath(), "till-holder");
  ASSERT_TRUE(holder.Holds());
  WriteSettings(SerialDisplay(5, display.SlavePath()));
  auto& m = Shown();
  m.SendTypedText("x");
  ASSERT_EQ(m.Log().size(), 3u);
  EXPECT_EQ(m.Log()[2], (LogEntry{"Device or resource busy: его держит till-holder (" + std::to_string(holder.Pid()) + ")",
                                  LogColor::Red}));
}

// The tool never keeps a display from 1C: displays that keep their connection (a serial
// device, a converter) are free after every load, save and test send of the tool, a test send
// opens its own port for itself, and the file keeps the flag as it was set.
TEST_F(ConnectionModelTest, KeptConnectionsAreFreeBetweenTheToolsActions) {
  testing_support::PseudoTerminal display;
  testing_support::LoopbackListener converter;
  WriteSettings(SerialDisplay(5, display.SlavePath()) + "fLeaveConnect=1\r\n[VORLANCD1]\r\nfNum=6\r\nfIsComPort=0\r\n" +
                "fHost=127.0.0.1\r\nfTCPPort=" + std::to_string(converter.Port()) + "\r\nfLeaveConnect=1\r\n");
  const auto deviceFree = [&](const char* moment) {
    platform::LinkFailure failure;
    EXPECT_NE(platform::SerialDevice::Open(display.SlavePath(), failure), nullptr) << moment << ": " << failure.text;
  };
  auto& m = Created();
  deviceFree("after the load at creation");
  m.Shown();
  deviceFree("after the load at the showing");
  EXPECT_EQ(converter.Accept(200), -1) << "a reload opens no connection";

  m.SendTypedText("x");
  EXPECT_EQ(display.Read(40).size(), 40u);
  deviceFree("after a test send");
  m.SelectRow(1);
  m.SendTypedText("y");
  const int peer = converter.Accept(1000);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(testing_support::ReadSocket(peer, 40).size(), 40u);
  EXPECT_TRUE(testing_support::PeerClosed(peer, 1000)) << "the test send's connection ends with it";
  close(peer);

  ASSERT_TRUE(m.SaveSettings());
  deviceFree("after a save");
  EXPECT_EQ(converter.Accept(200), -1);
  EXPECT_EQ(m.Log().size(), 4u);
  EXPECT_EQ(m.Log()[3].text, " Строка отправлена на Индикатор.");
  const std::string saved = ReadSettings();
  for (const char* section : {"[VORLANCD0]", "[VORLANCD1]"}) {
    const std::string tail = saved.substr(saved.find(section));
    EXPECT_EQ(tail.find("fLeaveConnect=1\r\n"), tail.find("fLeaveConnect=")) << section << " keeps its flag:\n" << saved;
  }
}

// The serial or network wording follows the record at the moment of the send.
TEST_F(ConnectionModelTest, TheWordingFollowsTheConnectionKindOfTheSend) {
  WriteSettings("[VORLANCD0]\r\nfNum=5\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" +
                std::to_string(testing_support::RefusedPort()) + "\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto& m = Shown();
  m.ChooseLinkKind(settings_ini::LinkKind::Serial);
  m.SendTypedText("x");
  ASSERT_EQ(m.Log().size(), 3u);
  EXPECT_EQ(m.Log()[1].text.rfind("Индикатор:5; Ошибка_1: Не возможно открыть СОМ-порт.", 0), 0u) << m.Log()[1].text;
  EXPECT_EQ(m.Log()[2].text, "No such file or directory") << "the reason of the device, not of the host";
}

TEST_F(ConnectionModelTest, HintReplacesTheLogAndClearingEmptiesIt) {
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing"));
  auto& m = Shown();
  m.AddText("one", LogColor::Green);
  m.AddText("two\r\nthree", LogColor::Grey);
  ASSERT_EQ(view_->log.size(), 2u);

  m.ShowSetupHint();
  const Log hint{{std::string(kStamp) +
                      ": Для даной модели не указаны спец параметры. (по умолчанию скорость СОМ-порта: 9600)",
                  LogColor::Red}};
  EXPECT_EQ(m.Log(), hint);
  EXPECT_EQ(view_->log, hint);

  m.ClearLog();
  EXPECT_TRUE(m.Log().empty());
  EXPECT_TRUE(view_->log.empty());
}

TEST_F(ConnectionModelTest, WithoutASelectionTheSaveHappensButNothingIsSent) {
  WriteSettings(SerialDisplay(5, "/dev/vorlan-missing") + "[VORLANCD1]\r\nfNum=6\r\nfComPortName=/dev/vorlan-missing\r\n");
  auto& m = Shown();
  m.RemoveDisplay();  // removes row 0 and leaves none selected
  ASSERT_EQ(m.SelectedRow(), -1);
  m.SendTypedText("x");
  EXPECT_FALSE(m.Unsaved());
  EXPECT_EQ(ReadSettings().find("VORLANCD1"), std::string::npos);
  EXPECT_TRUE(m.Log().empty());
}

TEST_F(ConnectionModelTest, TheUpdateMessageIsLoggedInGreen) {
  auto& m = Shown();
  m.UpdateMessageReceived(1234, 12345);
  m.UpdateMessageReceived(1000, -100);
  EXPECT_EQ(m.Log(), (Log{{std::string(kStamp) + "  Вес:1.234;  Цена:123.45", LogColor::Green},
                          {std::string(kStamp) + "  Вес:1;  Цена:-1", LogColor::Green}}));
}

}  // namespace
