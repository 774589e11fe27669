// The Debian package puts the driver and its settings.ini into one program directory.
#include "driver/config.h"
#include "driver/native_settings.h"
#include "platform/module_path.h"

namespace driver {

std::vector<std::string> InstalledSettingsPaths() {
  return {platform::JoinPath(VORLAN_INSTALL_DIR, kSettingsFileName)};
}

}  // namespace driver
