#pragma once
// The per-user directory of the tool's lock file and message socket: "vorlancd" under
// $XDG_RUNTIME_DIR, or ".vorlancd" in the user's home where that is not set (a home of the
// user or of root that no one else may write). Mode 0700 and owned by the user, so nothing
// of another user can be placed there first, or reached through it.
#include <string>

namespace platform {

// Creates the directory when missing. False, with the reason, when it cannot be made or
// is not safe to use (a link, not a directory, owned by another user), or when without
// XDG_RUNTIME_DIR the home is no such place: the message then says so.
bool UserRuntimeDirectory(std::string& path, std::string& error);
// The directory UserRuntimeDirectory uses, neither made nor checked; false when there is none.
bool UserRuntimeDirectoryName(std::string& path);

}  // namespace platform
