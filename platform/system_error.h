#pragma once
// The system's own words for an error code (errno; GetLastError or WSAGetLastError on
// Windows), as UTF-8, for messages that name what went wrong.
#include <string>

namespace platform {

std::string SystemErrorText(unsigned long code);

}  // namespace platform
