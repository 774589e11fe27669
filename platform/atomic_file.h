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

// Reads a whole file. False when it cannot be read: `missing` tells a file that is not
// there, `error` gives the system's text.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing, std::string& error);
// The same, for a caller that needs only one of the two.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool& missing);
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace platform
