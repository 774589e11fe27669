#pragma once
// The TCP displays of a reload, connected together within one deadline (link's
// ConnectTogether), each taking its connection or its reason as soon as it is known.
#include <vector>

#include "driver/core/display.h"
#include "driver/link/concurrent_connects.h"

namespace driver::core {

// Opens each display once over TCP, as OpenTcp would, and closes it again unless it keeps
// its connection; a display whose connect failed keeps the failure (NotTried for one the
// reload's deadline did not reach).
void ConnectTogether(const std::vector<Display*>& displays);

}  // namespace driver::core
