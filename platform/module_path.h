#pragma once
// Where a module or the running program lies: absolute, links followed, never cut.
#include <string>

namespace platform {

// The directory of the shared module (or program) that holds `address`,
// for example the address of one of the module's own functions. Empty on failure.
std::string ModuleDirectory(const void* address);

// The directory of the running executable. Empty on failure.
std::string ExecutableDirectory();

// The directory joined with a file name, with this system's separator.
std::string JoinPath(const std::string& directory, const std::string& name);

}  // namespace platform
