#pragma once
// The system's own words for an error code (errno; GetLastError or WSAGetLastError on
// Windows), as UTF-8 without a line end, for messages that name what went wrong. On
// Windows they are in the language the system uses for its messages.
#include <string>

namespace platform {

std::string SystemErrorText(unsigned long code);

// The system's text for a value it does not take (EINVAL; ERROR_INVALID_PARAMETER on
// Windows), for a value our own checks refuse before the system sees it.
std::string InvalidArgumentText();

}  // namespace platform
