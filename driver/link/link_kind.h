#pragma once
// How a display's bytes travel: over a serial device, or over TCP to an Ethernet-to-serial
// converter that passes them on to the display's serial line.
namespace driver::link {

enum class LinkKind { Serial, Tcp };

}  // namespace driver::link
