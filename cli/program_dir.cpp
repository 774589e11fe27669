#include "cli/command.h"
#include "platform/module_path.h"
#include "platform/settings_location.h"

namespace cli {

std::string ProgramDir() { return platform::ExecutableDirectory(); }

bool SettingsInPackageFolder() { return platform::InstalledPackageValue("SettingsDir").has_value(); }

}  // namespace cli
