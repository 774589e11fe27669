#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string SystemErrorText(unsigned long code) {
  // The GNU strerror_r: safe beside other threads, and the text may or may not be in `buffer`.
  char buffer[256];
  return strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}

std::string InvalidArgumentText() { return SystemErrorText(EINVAL); }

}  // namespace platform
