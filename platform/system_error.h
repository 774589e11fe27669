#pragma once
// The system's own words for a failure, so that whoever shows a failure can give its reason.
#include <string>

namespace platform {

// The text the system gives for an error number, in UTF-8 and without a line end:
// strerror's on POSIX (an errno value), FormatMessage's on Windows (a GetLastError or
// WSAGetLastError value), in the language the system uses for its messages.
std::string SystemErrorText(int code);

// The system's text for a value it does not take (EINVAL; ERROR_INVALID_PARAMETER on
// Windows), for a value our own checks refuse before the system sees it.
std::string InvalidArgumentText();

}  // namespace platform
