#include "driver/core/display_sections.h"

#include <utility>

#include "platform/file_read.h"

namespace driver::core {

std::string DisplaySectionName(int32_t index) { return settings_ini::DisplaySectionName(index); }

std::vector<DisplaySection> ReadDisplaySections(const platform::Profile& settings) {
  namespace key = settings_ini;
  const auto integer = [&](const std::string& section, const key::IntegerKey& k) {
    return settings.GetLeadingInteger(section, k.name, k.driverDefault);
  };
  const auto text = [&](const std::string& section, const key::TextKey& k) {
    return settings.GetString(section, k.name, k.driverDefault);
  };
  std::vector<DisplaySection> sections;
  for (int32_t i = 0; i < kMaxDisplaySections; ++i) {
    const std::string name = DisplaySectionName(i);
    const int32_t number = integer(name, key::kNum);
    if (number == key::kEndOfList) break;
    DisplaySection s;
    s.index = i;
    s.number = std::to_string(number);
    s.model = integer(name, key::kType);
    const bool serial = integer(name, key::kIsComPort) != 0;
    const int32_t baudRate = integer(name, key::kComBaudRate);
    const int32_t tcpPort = integer(name, key::kTCPPort);
    s.keepConnection = integer(name, key::kLeaveConnect) != 0;
    s.linkKind = serial ? settings_ini::LinkKind::Serial : settings_ini::LinkKind::Tcp;
    s.connectionName = serial ? text(name, key::kComPortName) : text(name, key::kHost);
    s.connectionValue = serial ? baudRate : tcpPort;
    sections.push_back(std::move(s));
  }
  return sections;
}

std::optional<platform::Profile> ReadSettingsFile(const std::string& path, std::string& error) {
  std::string bytes;
  if (platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, error) != platform::FileReadStatus::Read)
    return std::nullopt;
  return platform::Profile::Parse(std::move(bytes));
}

}  // namespace driver::core
