#include <cstring>

#include "platform/system_text.h"

namespace platform {

std::string SystemErrorText(unsigned long code) { return std::strerror(static_cast<int>(code)); }

}  // namespace platform
