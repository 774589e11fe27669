// The installed driver is the registered COM component: its settings.ini lies beside it, or in
// the settings folder the Windows package recorded.
// A 32-bit and a 64-bit component may both be registered, each in its own registry view.
#include <algorithm>

#include "driver/component/addin_identity.h"
#include "driver/component/settings_source.h"
#include "driver/core/display_sections.h"
#include "platform/com/registry.h"
#include "platform/module_path.h"
#include "platform/settings_location.h"

namespace driver::component {

std::vector<std::string> InstalledSettingsPaths() {
  const std::string key = "CLSID\\" + com::GuidToString(component::CLSID_AddIn) + "\\InprocServer32";
  std::vector<std::string> paths;
  for (const std::string& module : com::ClassesRootGetStringInAllViews(key, "")) {
    const auto cut = module.find_last_of("\\/");
    if (cut == std::string::npos) continue;
    const std::string path = platform::TechnicianFilePath(module.substr(0, cut), core::kSettingsFileName);
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  return paths;
}

}  // namespace driver::component
