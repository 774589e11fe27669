#pragma once
// Replaces a file's content so that a reader sees either the old or the new bytes:
// a temporary file in the same directory (not predictable, never followed), flushed,
// then renamed over the file. A failure leaves the old file whole.
// The replaced file keeps its owner (where the saving user may set it), group and mode;
// on Windows its security descriptor and attributes. A path that is a symbolic link is
// written through to the file it names, but only when the link belongs to the saving user
// or to root; otherwise the save is refused.
#include <string>

namespace platform {

// Mode for a file that does not exist yet; the user's umask applies on top.
constexpr unsigned kNewFileMode = 0666;

// False on failure, with the system's text in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace platform
