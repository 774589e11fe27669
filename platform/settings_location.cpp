#include "platform/settings_location.h"

#include "platform/module_path.h"
#include "platform/registry_value.h"

namespace platform {

std::optional<std::string> InstalledPackageValue(const std::string& name) {
  for (RegistryView view : {RegistryView::Own, RegistryView::Other}) {
    std::optional<std::string> value = RegistryString(RegistryRoot::LocalMachine, "SOFTWARE\\VorlanCD", name, view);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

std::string TechnicianFilePath(const std::string& besideDirectory, const std::string& name) {
  if (const std::optional<std::string> folder = InstalledPackageValue("SettingsDir")) return JoinPath(*folder, name);
  return besideDirectory.empty() ? std::string() : JoinPath(besideDirectory, name);
}

std::string TechnicianFileBeside(const std::string& name, const void* ownFunction) {
  return TechnicianFilePath(ownFunction != nullptr ? ModuleDirectory(ownFunction) : ExecutableDirectory(), name);
}

}  // namespace platform
