#pragma once
// The per-user directory of the tool's lock file and message socket: "vorlancd" under
// $XDG_RUNTIME_DIR, or /tmp/vorlancd-<uid> where that is not set. Mode 0700 and owned by
// the user, so nothing of another user can be placed there or reached through it.
#include <string>

namespace platform {

// Creates the directory when missing. False, with the reason, when it cannot be made or
// is not safe to use (a link, not a directory, owned by another user).
bool UserRuntimeDirectory(std::string& path, std::string& error);

}  // namespace platform
