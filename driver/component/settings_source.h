#pragma once
// Where a component object reads its displays at first. The COM component and the exports
// read settings.ini beside their module (CDisplayTable::Load). The platform unpacks a Native
// component into a directory of its own, so the technician's settings.ini is seldom beside
// the module; the installed driver's file is the usual one.
#include <string>
#include <vector>

namespace driver::component {

// settings.ini beside the module if there is one, else the first installed one there is,
// else the first installed place (where the technician will write it), else beside the module.
std::string StartSettingsPath(const std::string& besideModule, const std::vector<std::string>& installed);

// settings.ini of the installed driver: in the package's program directory on Linux; on
// Windows beside the registered COM component, in each registry view (this process's own first).
std::vector<std::string> InstalledSettingsPaths();

// StartSettingsPath for the module that holds `ownFunction` (one of its own functions), with
// the installed driver's files.
std::string ModuleStartSettingsPath(const void* ownFunction);

}  // namespace driver::component
