#pragma once
// settings.ini as the driver reads it: the display sections VORLANCD0 to VORLANCD99, which
// the display table (display_table.h) is built from, and where the driver finds the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/link_kind.h"
#include "formats/settings_ini.h"
#include "platform/profile.h"

namespace driver::core {

inline constexpr const char* kSettingsFileName = settings_ini::kFileName;
inline constexpr int32_t kMaxDisplaySections = settings_ini::kDriverSections;

// One display section, in the terms of CDisplayTable::Add.
struct DisplaySection {
  int32_t index = 0;             // n of VORLANCDn
  std::string number;            // fNum as decimal text
  int32_t model = 0;             // fType
  settings_ini::LinkKind linkKind = settings_ini::LinkKind::Serial;  // fIsComPort: 0 Tcp, else Serial
  std::string connectionName;    // fComPortName or fHost
  int32_t connectionValue = 0;   // fComBaudRate or fTCPPort
  bool keepConnection = false;   // fLeaveConnect != 0
};

std::string DisplaySectionName(int32_t index);

// The sections in file order, from VORLANCD0, ending before the first section whose fNum
// is missing, empty or -12345, and after VORLANCD99 at most. Missing keys take the driver's defaults.
std::vector<DisplaySection> ReadDisplaySections(const platform::Profile& settings);

// The settings file at `path` as the driver reads it (a regular file, within a profile's
// bound); none, with the system's reason in `error`, when it cannot be read.
std::optional<platform::Profile> ReadSettingsFile(const std::string& path, std::string& error);

}  // namespace driver::core
