#include "cli/command.h"
#include "formats/settings_ini.h"
#include "platform/module_path.h"
#include "platform/settings_location.h"

namespace cli {

std::string ProgramDir() { return platform::ExecutableDirectory(); }

std::string DefaultSettingsPath() { return platform::TechnicianFilePath(ProgramDir(), settings_ini::kFileName); }

bool SettingsInPackageFolder() { return platform::InstalledPackageValue("SettingsDir").has_value(); }

}  // namespace cli
