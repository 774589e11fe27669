#include "driver/component/settings_source.h"

#include "driver/core/display_sections.h"
#include "platform/file_read.h"
#include "platform/profile.h"
#include "platform/settings_location.h"

namespace driver::component {
namespace {
// A file that is there, readable or not: a file we cannot read is still the one meant.
bool IsThere(const std::string& path) {
  std::string bytes, reason;
  return !path.empty() &&
         platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, reason) != platform::FileReadStatus::Missing;
}
}  // namespace

std::string StartSettingsPath(const std::string& besideModule, const std::vector<std::string>& installed) {
  if (IsThere(besideModule)) return besideModule;
  for (const std::string& path : installed)
    if (IsThere(path)) return path;
  return installed.empty() ? besideModule : installed.front();
}

std::string ModuleStartSettingsPath(const void* ownFunction) {
  return StartSettingsPath(platform::TechnicianFileBeside(core::kSettingsFileName, ownFunction), InstalledSettingsPaths());
}

}  // namespace driver::component
