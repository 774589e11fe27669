#include "admin/core/connection_test.h"

#include <array>

#include "driver/core/result_codes.h"
#include "platform/ansi.h"

namespace admin {

namespace {
// The "СОМ" of these texts is written in Cyrillic letters, as the tool always showed it.
constexpr char kCom[] = "\u0421\u041E\u041C";

// Codes of the scales the table was first written for; no display answers them, but the
// table words them all the same.
constexpr int32_t kNoAnswer = 3;
constexpr int32_t kPriceFormat = 4;
constexpr int32_t kOverload = 7;

// What displayctl's Russian catalogue says for "held by %s".
constexpr char kHeldBy[] = "его держит ";
}  // namespace

std::string SendErrorText(int32_t res, int32_t numVes, settings_ini::LinkKind linkKind) {
  if (res == driver::core::kDone) return {};
  const std::string n = std::to_string(numVes);
  const std::string head = "; Ошибка_" + std::to_string(res);
  const std::string com = kCom;
  switch (res) {
    case driver::core::kPortFailed:
      if (linkKind == settings_ini::LinkKind::Serial)
        return "Индикатор:" + n + head + ": Не возможно открыть " + com + "-порт. Убедитесь в правильности имени " +
               com + " порта, возможно, он занят другим приложением.";
      return "Индикатор: " + n + head +
             ": Не возможно установить соединение.\r\n"
             "1. Проверьте правильность указания IP-адреса и TCP-порта.\r\n"
             "2. Ethernet-переходник весов должен работать в режиме: TCP-Server.\r\n"
             "3. Возможно, блокирует соединение Брандмауэр(Firewall).";
    case kNoAnswer:
      if (linkKind == settings_ini::LinkKind::Serial)
        return "Индикатор: " + n + head +
               ": Нет ответа от весов.\r\n"
               "1. Проверьте правильность выбора типа весов, " +
               com + "-порта и скорость " + com +
               "-порта.\r\n"
               "2. Некоторые весы не передают вес, если он меньше ли равен НУЛЮ.\r\n"
               "3. На некоторых весах нужно настроить специальные параметры, чтоб узнать как настроить нажмите "
               "кнопку \"Что нужно настроить в весах\".";
      return "Индикатор: " + n + head +
             ": Нет ответа от весов.\r\n"
             "1. Проверьте правильность выбора типа весов.\r\n"
             "2. Некоторые весы не передают вес, если он менше ли равен НУЛЮ.\r\n"
             "3. На Ethernet-переходнике весов должны быть настроены параметры " +
             com +
             "-порта соответствующие типу весов.\r\n"
             "4. На некоторых весах нужно настроить специальные параметры, чтоб узнать как настроить нажмите "
             "кнопку \"Что нужно настроить в весах\".";
    case kPriceFormat:
      return "Индикатор" + n + head + ": Ошибка в формате цены.";
    case driver::core::kUnknownModel:
      return "Индикатор: " + n + head + ": Текущий тип весов не поддерживает этой команды.";
    case kOverload:
      return "Индикатор: " + n + head + ": На весах ПЕРЕГРУЗ.";
    default:
      return "Индикатор: " + n + head;
  }
}

std::vector<LogEntry> SendOutcomeEntries(const std::string& timestamp, int32_t res, int32_t numVes, settings_ini::LinkKind linkKind,
                                         const std::string& reason) {
  std::vector<LogEntry> entries{{timestamp, LogColor::Grey}};
  if (res == driver::core::kDone) {
    entries.push_back({kSentText, LogColor::Green});
  } else {
    entries.push_back({SendErrorText(res, numVes, linkKind), LogColor::Red});
    if (!reason.empty()) entries.push_back({reason, LogColor::Red});
  }
  return entries;
}

std::string SendFailureReason(const DriverApi& driver, int32_t number, settings_ini::LinkKind linkKind,
                              const std::string& comPortName) {
  if (driver.GetFailureReasonScalesDLL == nullptr) return {};
  std::array<char, 1024> buffer{};
  const int32_t size = static_cast<int32_t>(buffer.size());
  if (driver.GetFailureReasonScalesDLL(number, buffer.data(), size) != driver::core::kDone) return {};
  const std::string reason = platform::ansi::ToUtf8(buffer.data());
  if (reason.empty() || linkKind != settings_ini::LinkKind::Serial) return reason;
  const std::string holders =
      BusyDeviceHolders(reason, platform::ProbeSerialDevice(platform::ansi::FromUtf8(comPortName)));
  return holders.empty() ? reason : reason + ": " + kHeldBy + holders;
}

std::string BusyDeviceHolders(const std::string& driverReason, const platform::SerialProbe& probe) {
  return probe.reason == driverReason ? DeviceHolders(probe) : std::string();
}

std::string DeviceHolders(const platform::SerialProbe& probe) {
  if (probe.availability != platform::LinkFailureKind::Busy) return {};
  std::string list;
  for (const auto& h : probe.holders) list += (list.empty() ? "" : ", ") + h.program + " (" + std::to_string(h.pid) + ")";
  return list;
}

std::string CurrentTimeText(const std::string& longTime, const std::string& shortDate) {
  return "ВРЕМЯ: " + longTime + "\r" + "ДАТА: " + shortDate;
}

LogEntry HintEntry(const std::string& timestamp) {
  return {timestamp + ": Для даной модели не указаны спец параметры. (по умолчанию скорость " + kCom + "-порта: 9600)",
          LogColor::Red};
}

std::string JoinLinesForSend(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

int32_t SendTestText(const DriverApi& driver, int32_t number, const std::string& textUtf8) {
  const std::string ansi = platform::ansi::FromUtf8(textUtf8);
  return driver.gw1(number, ansi.c_str());
}

}  // namespace admin
