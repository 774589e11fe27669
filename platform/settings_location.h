#pragma once
// Where the technician's files (settings.ini, DisplayAdmin.conf) lie. The Windows Installer
// package keeps them once per till in a folder of their own, which every user may write and
// which it records as SettingsDir under HKLM\SOFTWARE\VorlanCD (in both registry views);
// without that record (a till set up from the zip, Linux) they lie beside the module or
// program that reads them.
#include <optional>
#include <string>

namespace platform {

// The file `name` in the package's settings folder when one is recorded, else beside
// `besideDirectory` (the directory of the module or program); empty when neither is known.
std::string TechnicianFilePath(const std::string& besideDirectory, const std::string& name);

// The file `name` of this module or program: TechnicianFilePath beside the module that holds
// `ownFunction` (one of the module's own functions), or without one, beside the running
// program. Every reader and writer of those files asks here.
std::string TechnicianFileBeside(const std::string& name, const void* ownFunction = nullptr);

// A value the package records under HKLM\SOFTWARE\VorlanCD (SettingsDir, FormerDriver), from
// this program's registry view, else from the other one; none without the package.
std::optional<std::string> InstalledPackageValue(const std::string& name);

}  // namespace platform
