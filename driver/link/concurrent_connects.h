#pragma once
// The TCP connects of a reload, waited on together and within one deadline, so that
// converters that do not answer cost one connect bound, however many displays wait on them.
#include <vector>

#include "driver/core/display.h"

namespace driver {

// The reason a display keeps when the reload's deadline passed before its connect was
// made; it connects at its first text instead, as any display whose open failed.
inline constexpr char kReloadDeadlinePassed[] = "not tried: the reload's deadline had passed";

// Opens each display once over TCP, as OpenTcp would, and closes it again unless it keeps
// its connection. The name lookups and the connects share one deadline, 3 s after they
// begin, however the displays are spread over converters: connects to the same converter
// (address and port) take turns, in order, since a converter serves one client. A connect
// that began with the reload and is not answered by then has timed out; every other
// display not connected by then keeps kReloadDeadlinePassed.
void ConnectTogether(const std::vector<Display*>& displays);

}  // namespace driver
