#pragma once
// Where a save of a file lands, and whether this user may save there: for the message of a
// save that failed, which names the file a person can look at (not a link to it in the
// program's directory) and, where the system refused for want of permission, who may.
#include <string>

namespace platform {

struct SaveLocation {
  // The file a save of the path replaces: the path itself, or the file its links lead to.
  std::string file;
  // This user may not make files in the file's directory, which every save does
  // (atomic_file.h). Only Linux says so; on Windows access is granted otherwise.
  bool notPermitted = false;
  // When not permitted: the group whose members may (empty when no group may).
  std::string group;
};

SaveLocation InspectSaveLocation(const std::string& path);

}  // namespace platform
