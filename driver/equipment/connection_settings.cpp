#include "driver/equipment/connection_settings.h"

#include <charconv>
#include <limits>

namespace driver::equipment {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trimmed(std::string_view value) {
  const size_t first = value.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

bool ReadInteger(std::string_view text, int64_t low, int64_t high, int32_t& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool ReadBoolean(std::string_view text, bool& out) {
  if (SameIgnoringCase(text, "true") || text == "1") {
    out = true;
    return true;
  }
  if (SameIgnoringCase(text, "false") || text == "0") {
    out = false;
    return true;
  }
  return false;
}

std::string Unreadable(std::string_view name, std::string_view value, std::string_view expected) {
  return "Параметр " + std::string(name) + ": значение «" + std::string(value) + "» не подходит, ожидается " +
         std::string(expected);
}

}  // namespace

bool ConnectionSettings::SameDisplay(const ConnectionSettings& other) const {
  if (way != other.way) return false;
  switch (way) {
    case ConnectionWay::Serial: return port == other.port;
    case ConnectionWay::Tcp: return host == other.host && tcpPort == other.tcpPort;
    case ConnectionWay::SettingsFile: return settingsFile == other.settingsFile && logicalNumber == other.logicalNumber;
  }
  return false;
}

std::string ConnectionSettings::Where() const {
  switch (way) {
    case ConnectionWay::Serial: return port + " (" + std::to_string(speed) + " бит/с)";
    case ConnectionWay::Tcp: return host + ":" + std::to_string(tcpPort);
    case ConnectionWay::SettingsFile:
      return "дисплей " + std::to_string(logicalNumber) + " из " + (settingsFile.empty() ? "settings.ini" : settingsFile);
  }
  return {};
}

bool SetConnectionParameter(ConnectionSettings& settings, std::string_view name, std::string_view given,
                            std::string& error) {
  namespace p = parameter;
  const std::string_view value = Trimmed(given);
  auto is = [&](std::string_view known) { return SameIgnoringCase(name, known); };
  if (is(p::kConnectionType)) {
    if (SameIgnoringCase(value, "COM")) settings.way = ConnectionWay::Serial;
    else if (SameIgnoringCase(value, "TCP")) settings.way = ConnectionWay::Tcp;
    else if (SameIgnoringCase(value, "INI")) settings.way = ConnectionWay::SettingsFile;
    else return error = Unreadable(name, given, "COM, TCP или INI"), false;
  } else if (is(p::kPort)) {
    if (value.empty()) return error = Unreadable(name, given, "имя последовательного порта"), false;
    settings.port = std::string(value);
  } else if (is(p::kSpeed)) {
    if (!ReadInteger(value, 1, std::numeric_limits<int32_t>::max(), settings.speed))
      return error = Unreadable(name, given, "скорость в бит/с"), false;
  } else if (is(p::kHost)) {
    if (value.empty()) return error = Unreadable(name, given, "адрес или имя конвертера"), false;
    settings.host = std::string(value);
  } else if (is(p::kTcpPort)) {
    if (!ReadInteger(value, 1, 65535, settings.tcpPort)) return error = Unreadable(name, given, "порт от 1 до 65535"), false;
  } else if (is(p::kKeepConnection)) {
    if (!ReadBoolean(value, settings.keepConnection)) return error = Unreadable(name, given, "true или false"), false;
  } else if (is(p::kCodePage)) {
    if (value == "1251" || SameIgnoringCase(value, "windows-1251")) settings.codePage = CodePage::Windows1251;
    else if (value == "866" || SameIgnoringCase(value, "cp866")) settings.codePage = CodePage::Cp866;
    else return error = Unreadable(name, given, "1251 или 866"), false;
  } else if (is(p::kAlignment)) {
    if (SameIgnoringCase(value, "Center")) settings.alignment = Alignment::Center;
    else if (SameIgnoringCase(value, "Left")) settings.alignment = Alignment::Left;
    else return error = Unreadable(name, given, "Center или Left"), false;
  } else if (is(p::kLogicalNumber)) {
    if (!ReadInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     settings.logicalNumber))
      return error = Unreadable(name, given, "целое число"), false;
  } else if (is(p::kSettingsFile)) {
    settings.settingsFile = std::string(value);
  }
  return true;
}

std::string ParameterValue(const ConnectionSettings& settings, std::string_view name) {
  namespace p = parameter;
  if (name == p::kConnectionType)
    return settings.way == ConnectionWay::Serial ? "COM" : settings.way == ConnectionWay::Tcp ? "TCP" : "INI";
  if (name == p::kPort) return settings.port;
  if (name == p::kSpeed) return std::to_string(settings.speed);
  if (name == p::kHost) return settings.host;
  if (name == p::kTcpPort) return std::to_string(settings.tcpPort);
  if (name == p::kKeepConnection) return settings.keepConnection ? "true" : "false";
  if (name == p::kCodePage) return settings.codePage == CodePage::Cp866 ? "866" : "1251";
  if (name == p::kAlignment) return settings.alignment == Alignment::Left ? "Left" : "Center";
  if (name == p::kLogicalNumber) return std::to_string(settings.logicalNumber);
  if (name == p::kSettingsFile) return settings.settingsFile;
  return {};
}

}  // namespace driver::equipment
