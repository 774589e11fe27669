#include <gtest/gtest.h>

#include <string>

#include "admin/core/connection_test.h"
#include "tests/support/driver_module.h"
#include "tests/support/pseudo_terminal.h"

using admin::LogColor;
using admin::LogEntry;
using admin::SendErrorText;
using settings_ini::LinkKind;

// Every row of the error table, character for character. The "СОМ" of these texts is
// Cyrillic (U+0421 U+041E U+041C); the Latin "COM" must not appear.
TEST(SendErrorText, EveryRowOfTheTable) {
  struct Case {
    int32_t res;
    settings_ini::LinkKind linkKind;
    const char* text;
  } cases[] = {
      {1, settings_ini::LinkKind::Serial,
       "Индикатор:5; Ошибка_1: Не возможно открыть СОМ-порт. Убедитесь в правильности имени СОМ порта, "
       "возможно, он занят другим приложением."},
      {1, settings_ini::LinkKind::Tcp,
       "Индикатор: 5; Ошибка_1: Не возможно установить соединение.\r\n"
       "1. Проверьте правильность указания IP-адреса и TCP-порта.\r\n"
       "2. Ethernet-переходник весов должен работать в режиме: TCP-Server.\r\n"
       "3. Возможно, блокирует соединение Брандмауэр(Firewall)."},
      {3, settings_ini::LinkKind::Serial,
       "Индикатор: 5; Ошибка_3: Нет ответа от весов.\r\n"
       "1. Проверьте правильность выбора типа весов, СОМ-порта и скорость СОМ-порта.\r\n"
       "2. Некоторые весы не передают вес, если он меньше ли равен НУЛЮ.\r\n"
       "3. На некоторых весах нужно настроить специальные параметры, чтоб узнать как настроить нажмите кнопку "
       "\"Что нужно настроить в весах\"."},
      {3, settings_ini::LinkKind::Tcp,
       "Индикатор: 5; Ошибка_3: Нет ответа от весов.\r\n"
       "1. Проверьте правильность выбора типа весов.\r\n"
       "2. Некоторые весы не передают вес, если он менше ли равен НУЛЮ.\r\n"
       "3. На Ethernet-переходнике весов должны быть настроены параметры СОМ-порта соответствующие типу весов.\r\n"
       "4. На некоторых весах нужно настроить специальные параметры, чтоб узнать как настроить нажмите кнопку "
       "\"Что нужно настроить в весах\"."},
      {4, settings_ini::LinkKind::Serial, "Индикатор5; Ошибка_4: Ошибка в формате цены."},
      {4, settings_ini::LinkKind::Tcp, "Индикатор5; Ошибка_4: Ошибка в формате цены."},
      {5, settings_ini::LinkKind::Serial, "Индикатор: 5; Ошибка_5: Текущий тип весов не поддерживает этой команды."},
      {5, settings_ini::LinkKind::Tcp, "Индикатор: 5; Ошибка_5: Текущий тип весов не поддерживает этой команды."},
      {7, settings_ini::LinkKind::Tcp, "Индикатор: 5; Ошибка_7: На весах ПЕРЕГРУЗ."},
      {8, settings_ini::LinkKind::Serial, "Индикатор: 5; Ошибка_8"},
      {8, settings_ini::LinkKind::Tcp, "Индикатор: 5; Ошибка_8"},
      {-2, settings_ini::LinkKind::Serial, "Индикатор: 5; Ошибка_-2"},
      {0, settings_ini::LinkKind::Serial, ""},
  };
  for (const auto& c : cases) {
    const std::string text = SendErrorText(c.res, 5, c.linkKind);
    EXPECT_EQ(text, c.text) << c.res << (c.linkKind == settings_ini::LinkKind::Serial ? " serial" : " network");
    EXPECT_EQ(text.find("COM"), std::string::npos);
  }
  EXPECT_EQ(SendErrorText(1, -40, settings_ini::LinkKind::Serial).substr(0, std::string("Индикатор:-40;").size()), "Индикатор:-40;");
}

TEST(SendOutcome, GreyStampThenGreenOrRed) {
  EXPECT_EQ(admin::SendOutcomeEntries("01.02.2024 10:11:12", 0, 3, settings_ini::LinkKind::Serial),
            (std::vector<LogEntry>{{"01.02.2024 10:11:12", LogColor::Grey},
                                   {" Строка отправлена на Индикатор.", LogColor::Green}}));
  EXPECT_EQ(admin::SendOutcomeEntries("t", 8, 3, settings_ini::LinkKind::Tcp),
            (std::vector<LogEntry>{{"t", LogColor::Grey}, {"Индикатор: 3; Ошибка_8", LogColor::Red}}));
  // The system's reason follows an error as a red entry of its own; a success has none.
  EXPECT_EQ(admin::SendOutcomeEntries("t", 1, 3, settings_ini::LinkKind::Tcp, "Connection refused"),
            (std::vector<LogEntry>{{"t", LogColor::Grey},
                                   {admin::SendErrorText(1, 3, settings_ini::LinkKind::Tcp), LogColor::Red},
                                   {"Connection refused", LogColor::Red}}));
  EXPECT_EQ(admin::SendOutcomeEntries("t", 0, 3, settings_ini::LinkKind::Tcp, "stale").size(), 2u);
}

// Who holds a busy device, only when the probe found it busy for the reason the driver gave.
TEST(SendFailureReason, HoldersOfABusyDeviceOnlyForTheDriversOwnReason) {
  using platform::LinkFailureKind;
  const std::string busy = "Device or resource busy";
  const std::vector<platform::SerialHolder> two{{4242, "minicom"}, {4300, "cat"}};
  struct Case {
    LinkFailureKind availability;
    std::string probeReason;
    std::vector<platform::SerialHolder> holders;
    std::string expected;
  } cases[] = {
      {LinkFailureKind::Busy, busy, two, "minicom (4242), cat (4300)"},
      {LinkFailureKind::Busy, busy, {}, ""},                    // the system does not say, or may not
      {LinkFailureKind::Busy, "Access is denied.", two, ""},    // busy now, for another reason
      {LinkFailureKind::None, "", {}, ""},                      // let go meanwhile
      {LinkFailureKind::NoSuchDevice, "No such file or directory", {}, ""},
  };
  for (const Case& c : cases) {
    platform::SerialProbe probe;
    probe.availability = c.availability;
    probe.reason = c.probeReason;
    probe.holders = c.holders;
    EXPECT_EQ(admin::BusyDeviceHolders(busy, probe), c.expected) << c.probeReason;
  }
}

TEST(ConnectionTestTexts, TimeHintAndLineJoining) {
  EXPECT_EQ(admin::CurrentTimeText("10:11:12", "01.02.2024"), "ВРЕМЯ: 10:11:12\rДАТА: 01.02.2024");
  EXPECT_EQ(admin::HintEntry("01.02.2024 10:11:12"),
            (LogEntry{"01.02.2024 10:11:12: Для даной модели не указаны спец параметры. (по умолчанию скорость "
                      "СОМ-порта: 9600)",
                      LogColor::Red}));
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Товар тест\n1х2.34\n567.89", "Товар тест\r\n1х2.34\r\n567.89"},
      {"a\n", "a\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(admin::JoinLinesForSend(c.in), c.out) << c.in;
}

// The send through a private copy of the driver, to a pseudo-terminal display.
TEST(SendTestText, ReachesTheDisplayInTheAnsiCodePage) {
  testing_support::PseudoTerminal display;
  testing_support::DriverModule driverModule;
  testing_support::WriteFile(driverModule.Directory() + "/settings.ini",
                             "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfComPortName=" +
                                 display.SlavePath() + "\r\n");
  admin::DriverApi driver;
  driver.vr1 = reinterpret_cast<int32_t (*)()>(driverModule.Symbol("vr1"));
  driver.gw1 = driverModule.gw1;
  ASSERT_TRUE(driver.vr1 && driver.gw1);
  driver.vr1();
  display.Drain();  // whatever opening the port brought

  EXPECT_EQ(admin::SendTestText(driver, 5, "Товар тест\r\nЦена"), 0);
  const std::string bytes = display.Read(40);
  ASSERT_EQ(bytes.size(), 40u);
  // "Товар тест" centred on row 1, windows-1251 bytes.
  EXPECT_EQ(bytes.substr(0, 20), "     \xD2\xEE\xE2\xE0\xF0 \xF2\xE5\xF1\xF2     ");

  EXPECT_EQ(admin::SendTestText(driver, 6, "x"), 8);  // no display 6
}
