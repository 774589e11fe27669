#pragma once
// Reading a whole file that lies beside a program or that a user picked, without letting
// the file decide how long the reader waits or how much memory it takes: the file is
// opened without blocking (a FIFO or a device never holds the caller), it must be a
// regular file, and it may not be larger than the caller's limit (checked before a byte
// is read, and again while reading, for a file that grows meanwhile).
#include <cstddef>
#include <string>

namespace platform {

enum class FileReadStatus {
  Read,        // `bytes` holds the whole file
  Missing,     // nothing of that name (or a directory on the way is missing)
  NotRegular,  // a directory, FIFO, device, socket...: refused before reading
  TooLarge,    // larger than the limit: refused, nothing kept
  Failed,      // the system refused (permissions, I/O error...)
};

// `reason` is a short text for the user whenever the status is not Read: the system's
// own text, or one of ours for NotRegular and TooLarge. `bytes` is empty then.
FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               std::string& reason);

// The texts ReadRegularFile gives for its own refusals.
std::string NotRegularFileText();
std::string FileTooLargeText(std::size_t maxBytes);

}  // namespace platform
