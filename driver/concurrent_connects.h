#pragma once
// The TCP connects of a reload, waited on together so that converters that do not answer
// cost one connect bound, not one each.
#include <vector>

#include "driver/display.h"

namespace driver {

// Opens each display once over TCP, as OpenTcp would, and closes it again unless it keeps
// its connection. Each connect has its own 3-second bound (a name's lookup counts against
// it); connects to the same converter (address and port) run one after another, in order.
void ConnectTogether(const std::vector<Display*>& displays);

}  // namespace driver
