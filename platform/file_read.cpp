#include "platform/file_read.h"

namespace platform {

std::string NotRegularFileText() { return "Not a regular file"; }

std::string FileTooLargeText(std::size_t maxBytes) {
  return "File too large (more than " + std::to_string(maxBytes) + " bytes)";
}

}  // namespace platform
