#pragma once
// How one customer display is reached, as the equipment library stores it with the device and
// hands it back on every connection: the parameters of the settings page, by their names.
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/equipment/code_page.h"
#include "driver/equipment/customer_display_rows.h"
#include "driver/settings_ini.h"

namespace driver::equipment {

enum class ConnectionWay { Serial, Tcp, SettingsFile };

// The names of the parameters: part of the driver's interface.
namespace parameter {
inline constexpr std::string_view kConnectionType = "ConnectionType";  // COM, TCP or INI
inline constexpr std::string_view kPort = "Port";
inline constexpr std::string_view kSpeed = "Speed";
inline constexpr std::string_view kHost = "Host";
inline constexpr std::string_view kTcpPort = "TcpPort";
inline constexpr std::string_view kKeepConnection = "KeepConnection";
inline constexpr std::string_view kCodePage = "CodePage";    // 1251 or 866
inline constexpr std::string_view kAlignment = "Alignment";  // Center or Left
inline constexpr std::string_view kLogicalNumber = "LogicalNumber";
inline constexpr std::string_view kSettingsFile = "SettingsFile";
}  // namespace parameter

inline constexpr int32_t kDefaultSpeed = settings_ini::kDeliveredBaudRate;  // a display as delivered
inline constexpr int32_t kDefaultTcpPort = 20108;
inline constexpr const char* kDefaultHost = "192.168.0.200";  // a new display's converter
inline constexpr const char* kDefaultPort = "COM1";
inline constexpr int32_t kDefaultLogicalNumber = 1;

struct ConnectionSettings {
  ConnectionWay way = ConnectionWay::Serial;
  std::string port = kDefaultPort;
  int32_t speed = kDefaultSpeed;
  std::string host = kDefaultHost;
  int32_t tcpPort = kDefaultTcpPort;
  bool keepConnection = true;
  CodePage codePage = CodePage::Windows1251;
  Alignment alignment = Alignment::Center;
  int32_t logicalNumber = kDefaultLogicalNumber;
  std::string settingsFile;  // empty: found as the Native component finds its own

  // Whether both name the same display: the same serial device, converter, or display of
  // the same settings file.
  bool SameDisplay(const ConnectionSettings& other) const;
  // "COM3 (9600 бит/с)", "192.168.0.200:20108", "дисплей 5 из …/settings.ini".
  std::string Where() const;
};

// Takes one parameter by its name (letter case ignored; names it does not know are ignored).
// Values are read leniently: booleans as true/false in any letter case or 1/0, numbers as
// plain decimals, spaces around a value dropped. False, with a Russian text naming the
// parameter and the value, when a value cannot be read; the settings are then unchanged.
bool SetConnectionParameter(ConnectionSettings& settings, std::string_view name, std::string_view value,
                            std::string& error);

// The value of a parameter as the settings page writes it ("COM", "9600", "true", "1251").
std::string ParameterValue(const ConnectionSettings& settings, std::string_view name);

}  // namespace driver::equipment
