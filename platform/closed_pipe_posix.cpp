#include "platform/closed_pipe.h"

#include <signal.h>

namespace platform {

void IgnoreClosedPipes() { signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
