#include "platform/closed_pipe.h"

namespace platform {

// A write into a closed pipe fails with ERROR_NO_DATA; nothing ends the program.
void IgnoreClosedPipes() {}

}  // namespace platform
