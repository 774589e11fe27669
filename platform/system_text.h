#pragma once
// The system's own text for an error code: errno on Linux, GetLastError's code on Windows.
#include <string>

namespace platform {

std::string SystemErrorText(unsigned long code);

}  // namespace platform
