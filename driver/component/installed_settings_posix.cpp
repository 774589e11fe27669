// The Debian package's driver reads settings.ini beside itself: a link there to the file in
// /var/lib/vorlancd, which the members of the package's group may change.
#include "driver/component/settings_source.h"
#include "driver/core/display_sections.h"
#include "platform/module_path.h"

namespace driver::component {

std::vector<std::string> InstalledSettingsPaths() {
  return {platform::JoinPath(VORLAN_INSTALL_DIR, core::kSettingsFileName)};
}

}  // namespace driver::component
