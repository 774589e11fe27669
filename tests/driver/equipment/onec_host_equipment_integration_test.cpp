// libVorlanCDEquipment.so driven by onec-host --equipment, the equipment library's stand-in,
// with display-sim (on a pseudo-terminal and over loopback TCP, also behind converter-sim)
// as the display: the library's calls in its order on both families and in both languages,
// the settings.ini way, two displays at once, and the failures a technician meets.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>


#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/program_run.h"
#include "tests/support/stalled_peers.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

using testing_support::DisplaySimProcess;
using testing_support::Lines;
using testing_support::ProgramResult;
using testing_support::TempDir;

constexpr size_t kFramesPerSale = 6;  // three changes, the empty text, clear, test

bool Holds(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line.find(wanted) != std::string::npos) return true;
  return false;
}

class OnecHostEquipment : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("display")}, dir_.Path());
    ASSERT_TRUE(display_->Started());
  }

  static ProgramResult Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--equipment", testing_support::BinDir() + "/libVorlanCDEquipment.so"});
    return testing_support::RunProgram(testing_support::BinDir() + "/onec-host", args);
  }

  // The frames of one sale, as the library's texts lay them out centred.
  static void ExpectSale(const std::vector<testing_support::LoggedFrame>& frames, size_t first) {
    ASSERT_GE(frames.size(), first + kFramesPerSale);
    const std::pair<const char*, const char*> sale[] = {
        {"Молоко ультрапастери", "    Итого: 89,90    "},
        {"Хлеб «Бородинский» н", "   Итого: 142,40    "},
        {"Сыр «Российский» вес", "  Итого: 1 234,50   "},
        {"                    ", "                    "},
        {"                    ", "                    "},
    };
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(frames[first + i].row1, sale[i].first) << "frame " << first + i;
      EXPECT_EQ(frames[first + i].row2, sale[i].second) << "frame " << first + i;
    }
    EXPECT_EQ(frames[first + 5].row1, "   Тест VorlanCD    ");
  }

  TempDir dir_;
  std::unique_ptr<DisplaySimProcess> display_;
};

TEST_F(OnecHostEquipment, PlaysASaleOnBothFamiliesInBothLanguages) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> expected;  // lines that must be there
  } cases[] = {
      {{"--set", "KeepConnection=true"},
       {"ПолучитьРевизиюИнтерфейса: 4008", "ПодключитьОборудование(...): true | 1",
        "ТестированиеОборудования(...): true | Дисплей " + display_->Address() +
            " (9600 бит/с) открыт, на нём показаны тестовый текст, дата и время. Использовано соединение "
            "подключенного устройства. | false",
        "ОтключитьОборудование(1): true"}},
      {{"--english", "--set", "KeepConnection=0"},
       {"GetInterfaceRevision: 4008", "ConnectEquipment(...): true | 1", "GetCustomerDisplayOptions(1): true",
        "DisconnectEquipment(1): true"}},
      {{"--revision", "4002"},
       {"ПолучитьНомерВерсии: 1.0.1", "УстановитьПараметр(EquipmentType, ДисплейПокупателя): true",
        "Подключить(): true | 1", "ПолучитьПараметрыВывода(1): true | 20 | 2", "ТестУстройства(): true",
        "Отключить(1): true"}},
      {{"--revision", "4002", "--english", "--set", "KeepConnection=FALSE"},
       {"GetVersionNumber: 1.0.1", "Open(): true | 1", "GetOutputParameters(1): true | 20 | 2", "Close(1): true"}},
  };
  size_t frames = 0;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--set", "ConnectionType=COM", "--set", "Port=" + display_->Address(), "--set",
                                     "Speed=9600"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult r = Host(args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    for (const std::string& wanted : c.expected) EXPECT_TRUE(Holds(lines, wanted)) << wanted << "\n" << r.out;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("memory manager: given ", 0), 0u) << lines.back();
    ExpectSale(display_->WaitForFrames(frames + kFramesPerSale), frames);
    frames += kFramesPerSale;
  }
  EXPECT_EQ(display_->Frames().size(), frames);
}

TEST_F(OnecHostEquipment, ReachesTheDisplayOverTcpThroughAConverterAndFromSettingsIni) {
  // A display over loopback TCP, and the display of the pseudo-terminal behind converter-sim.
  TempDir tcpDir;
  DisplaySimProcess tcpDisplay({"--tcp", "0"}, tcpDir.Path());
  ASSERT_TRUE(tcpDisplay.Started());
  testing_support::StandInProcess converter("converter-sim",
                                            {"--port", "0", "--serial", display_->Address()});
  ASSERT_TRUE(converter.Started());
  for (int port : {tcpDisplay.Port(), converter.Port()}) {
    const ProgramResult r = Host({"--set", "ConnectionType=TCP", "--set", "Host=127.0.0.1", "--set",
                                  "TcpPort=" + std::to_string(port), "--set", "Alignment=Left"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Holds(Lines(r.out), "Дисплей 127.0.0.1:" + std::to_string(port) + " открыт")) << r.out;
  }
  for (const DisplaySimProcess* display : {&tcpDisplay, display_.get()}) {
    const auto frames = display->WaitForFrames(kFramesPerSale);
    ASSERT_EQ(frames.size(), kFramesPerSale) << display->LogText();
    EXPECT_EQ(frames[1].row1, "Хлеб «Бородинский» н");
    EXPECT_EQ(frames[1].row2, "Итого: 142,40       ");
  }

  converter.Stop();  // it holds the pseudo-terminal
  // The display DisplayAdmin set up as number 7; its speed and its keep flag come from the file.
  testing_support::WriteFile(dir_.File("settings.ini"),
                             "[VORLANCD0]\r\nfNum=3\r\nfIsComPort=1\r\nfComPortName=/nonexistent/tty\r\n"
                             "[VORLANCD1]\r\nfNum=7\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfLeaveConnect=1\r\n"
                             "fComPortName=" + display_->Address() + "\r\n");
  ProgramResult r = Host({"--set", "ConnectionType=INI", "--set", "LogicalNumber=7", "--set",
                          "SettingsFile=" + dir_.File("settings.ini"), "--set", "Speed=115200"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(Holds(Lines(r.out), "Дисплей " + display_->Address() + " (9600 бит/с) открыт")) << r.out;
  ExpectSale(display_->WaitForFrames(2 * kFramesPerSale), kFramesPerSale);

  r = Host({"--set", "ConnectionType=INI", "--set", "LogicalNumber=8", "--set", "SettingsFile=" + dir_.File("settings.ini")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Holds(Lines(r.out), "ПолучитьОшибку: 1 В файле " + dir_.File("settings.ini") +
                                      " нет дисплея с логическим номером 8"))
      << r.out;
  r = Host({"--set", "ConnectionType=INI", "--set", "SettingsFile=" + dir_.File("missing.ini")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Holds(Lines(r.out), "ПолучитьОшибку: 5 Не удалось прочитать файл настроек " + dir_.File("missing.ini") + ": "))
      << r.out;
}

// A display set to 4800 bit/s reads a sale cleanly when the page says 4800, on both families;
// left at the default, the line runs at 9600 and the display reads garbage.
TEST_F(OnecHostEquipment, TheSpeedOnTheSettingsPageIsTheSpeedOfTheLine) {
  TempDir slowDir;
  DisplaySimProcess slow({"--pty", slowDir.File("display"), "--baud", "4800"}, slowDir.Path());
  ASSERT_TRUE(slow.Started());
  size_t frames = 0;
  for (const char* revision : {"4008", "4002"}) {
    const ProgramResult r = Host({"--revision", revision, "--set", "Port=" + slow.Address(), "--set", "Speed=4800"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Holds(Lines(r.out), "Дисплей " + slow.Address() + " (4800 бит/с) открыт")) << r.out;
    const auto logged = slow.WaitForFrames(frames + kFramesPerSale);
    ExpectSale(logged, frames);
    for (size_t i = frames; i < logged.size(); ++i) EXPECT_EQ(logged[i].note, "") << "frame " << i;
    frames += kFramesPerSale;
  }
  EXPECT_EQ(slow.LogText().find("line mismatch"), std::string::npos) << slow.LogText();

  const ProgramResult r = Host({"--set", "Port=" + slow.Address()});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(Holds(Lines(r.out), "Дисплей " + slow.Address() + " (9600 бит/с) открыт")) << r.out;
  EXPECT_TRUE(slow.WaitForLog("line mismatch: the sender uses 9600 bit/s")) << slow.LogText();
}

TEST_F(OnecHostEquipment, TwoDisplaysOfOneWorkplaceEachKeepTheirOwnLink) {
  TempDir secondDir;
  DisplaySimProcess second({"--pty", secondDir.File("display")}, secondDir.Path());
  ASSERT_TRUE(second.Started());
  for (const char* revision : {"4008", "4002"}) {
    const ProgramResult r = Host({"--revision", revision, "--set", "Port=" + display_->Address(), "--second",
                                  "Port=" + second.Address(), "--second", "Alignment=Left"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  // Each display took the sale; the second one also the text after the first was disconnected.
  const auto first = display_->WaitForFrames(2 * kFramesPerSale);
  ASSERT_EQ(first.size(), 2 * kFramesPerSale) << display_->LogText();
  EXPECT_EQ(first[2].row1, "Сыр «Российский» вес");
  // The second: three changes, clear, and its own text.
  const auto other = second.WaitForFrames(2 * 5);
  ASSERT_EQ(other.size(), 2u * 5) << second.LogText();
  EXPECT_EQ(other[2].row2, "Итого: 1 234,50     ");
  EXPECT_EQ(other[3].row1, std::string(20, ' '));
  EXPECT_EQ(other[4].row1, "Второй дисплей      ");
  EXPECT_EQ(other[4].row2, "работает            ");
}

TEST_F(OnecHostEquipment, FailuresAreAnswersWithTheSystemsReason) {
  // A refused connect: a loopback port nobody listens on.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string refused = std::to_string(ntohs(address.sin_port));
  close(listener);
  testing_support::UnansweredConnects silent;
  ASSERT_TRUE(silent.Full());

  struct Case {
    std::vector<std::string> args;
    std::string lastError;
  } cases[] = {
      {{"--set", "Port=/nonexistent/ttyX"}, "ПолучитьОшибку: 2 Не удалось открыть /nonexistent/ttyX: No such file or directory"},
      {{"--set", "ConnectionType=TCP", "--set", "Host=127.0.0.1", "--set", "TcpPort=" + refused},
       "ПолучитьОшибку: 2 Не удалось подключиться к 127.0.0.1:" + refused + ": Connection refused"},
      {{"--set", "ConnectionType=TCP", "--set", "Host=127.0.0.1", "--set", "TcpPort=" + std::to_string(silent.Port())},
       "ПолучитьОшибку: 3 Нет ответа от 127.0.0.1:" + std::to_string(silent.Port()) + " за 3 с"},
      {{"--set", "Speed=fast"}, "ПолучитьОшибку: 5 Параметр Speed: значение «fast» не подходит"},
      {{"--revision", "4002", "--set", "TcpPort=0"}, "ПолучитьОшибку: 5 Параметр TcpPort: значение «0» не подходит"},
      {{"--english", "--set", "Port=/nonexistent/ttyX"}, "GetLastError: 2 Не удалось открыть /nonexistent/ttyX"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Host(c.args);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(Holds(Lines(r.out), c.lastError)) << c.lastError << "\n" << r.out;
    EXPECT_EQ(Lines(r.out).back().rfind("memory manager: given ", 0), 0u) << r.out;
  }
  EXPECT_TRUE(display_->Frames().empty());
}

TEST_F(OnecHostEquipment, WrongCountsTypesAndDeviceIdsAreAnsweredAndTheActionsWork) {
  const ProgramResult r =
      Host({"--set", "Port=" + display_->Address(), "--action", "ClearDisplay", "--action", "ShowDateTime", "--wrong-calls"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  for (const char* wanted :
       {"ВывестиСтрокуНаДисплейПокупателя with 1 parameters: call failed",
        "ПолучитьОшибку: 5 Метод ВывестиСтрокуНаДисплейПокупателя: ожидается параметров: 2, передано: 1",
        "ПолучитьОшибку: 5 Параметр 2 метода ВывестиСтрокуНаДисплейПокупателя не является строкой",
        "ПолучитьОшибку: 1 Нет подключенного устройства с ИД «999»", "ВыполнитьДополнительноеДействие(ShowDateTime): true"})
    EXPECT_TRUE(Holds(lines, wanted)) << wanted << "\n" << r.out;
  const auto frames = display_->WaitForFrames(kFramesPerSale + 2);
  ASSERT_EQ(frames.size(), kFramesPerSale + 2) << display_->LogText();
  EXPECT_EQ(frames[kFramesPerSale].row1, std::string(20, ' '));
  EXPECT_EQ(frames[kFramesPerSale + 1].row1.find("  Дата: "), 0u) << frames[kFramesPerSale + 1].row1;
}

}  // namespace
