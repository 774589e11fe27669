// The installed driver is the registered COM component: its settings.ini lies beside it.
// A 32-bit and a 64-bit component may both be registered, each in its own registry view.
#include "driver/addin_identity.h"
#include "driver/config.h"
#include "driver/native_settings.h"
#include "platform/com/registry.h"
#include "platform/module_path.h"

namespace driver {

std::vector<std::string> InstalledSettingsPaths() {
  const std::string key = "CLSID\\" + com::GuidToString(CLSID_AddIn) + "\\InprocServer32";
  std::vector<std::string> paths;
  for (const std::string& module : com::ClassesRootGetStringInAllViews(key, "")) {
    const auto cut = module.find_last_of("\\/");
    if (cut != std::string::npos) paths.push_back(platform::JoinPath(module.substr(0, cut), kSettingsFileName));
  }
  return paths;
}

}  // namespace driver
