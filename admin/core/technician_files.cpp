#include "admin/core/technician_files.h"

#include <optional>

#include "admin/core/tool_config.h"
#include "formats/settings_ini.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/module_path.h"
#include "platform/profile.h"
#include "platform/settings_location.h"

namespace admin {
namespace {

std::string DirectoryOf(const std::string& file) {
  const auto cut = file.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : file.substr(0, cut);
}

bool Missing(const std::string& path) {
  std::string bytes, reason;
  return platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, reason) ==
         platform::FileReadStatus::Missing;
}

std::optional<std::string> Read(const std::string& path) {
  std::string bytes, reason;
  if (path.empty() ||
      platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, reason) != platform::FileReadStatus::Read)
    return std::nullopt;
  return bytes;
}

}  // namespace

std::vector<MadeFile> MakeMissingTechnicianFiles(const TechnicianFilePlaces& places) {
  std::vector<MadeFile> made;
  if (places.settingsFolder.empty()) return made;
  const struct {
    const char* name;
    const char* sample;
  } files[] = {{settings_ini::kFileName, kSettingsSampleName}, {kToolConfigName, kToolConfigSampleName}};
  for (const auto& file : files) {
    const std::string target = platform::JoinPath(places.settingsFolder, file.name);
    if (!Missing(target)) continue;
    std::vector<std::string> sources;
    // The zip's folder is never the settings folder itself, nor the program's own.
    if (!places.formerFolder.empty() && places.formerFolder != places.programFolder)
      sources.push_back(platform::JoinPath(places.formerFolder, file.name));
    if (!places.programFolder.empty()) sources.push_back(platform::JoinPath(places.programFolder, file.sample));
    for (const std::string& source : sources) {
      const std::optional<std::string> bytes = Read(source);
      if (!bytes) continue;
      std::string error;
      if (platform::WriteFileAtomically(target, *bytes, error)) made.push_back({target, source});
      break;
    }
  }
  return made;
}

TechnicianFilePlaces InstalledTechnicianFilePlaces() {
  TechnicianFilePlaces places;
  places.settingsFolder = platform::InstalledPackageValue("SettingsDir").value_or("");
  places.formerFolder = DirectoryOf(platform::InstalledPackageValue("FormerDriver").value_or(""));
  places.programFolder = platform::ExecutableDirectory();
  return places;
}

}  // namespace admin
