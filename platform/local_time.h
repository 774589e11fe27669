#pragma once
// The computer's current date and time in its own time zone.
#include <ctime>

namespace platform {

std::tm LocalTimeNow();

}  // namespace platform
