#include "platform/file_read.h"

namespace platform {

bool FileIdentity::SameFileAs(const FileIdentity& other) const {
  if (!exists || !other.exists) return exists == other.exists;
  return device == other.device && file == other.file;
}

std::string NotRegularFileText() { return "Not a regular file"; }

std::string FileTooLargeText(std::size_t maxBytes) {
  return "File too large (more than " + std::to_string(maxBytes) + " bytes)";
}

}  // namespace platform
