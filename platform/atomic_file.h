#pragma once
// Replaces a file's content so that a reader sees either the old or the new bytes:
// a temporary file in the same directory (not predictable, never followed), flushed,
// then renamed over the file. A failure leaves the old file whole.
#include <string>

namespace platform {

// Mode for a file that does not exist yet; the user's umask applies on top.
constexpr unsigned kNewFileMode = 0666;

// False on failure, with the system's text in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace platform
