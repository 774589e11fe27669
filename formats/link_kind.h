#pragma once
// How a display's bytes travel: over a serial device, or over TCP to an Ethernet-to-serial
// converter that passes them on to the display's serial line. settings.ini keeps it in a
// display section's fIsComPort: non-zero for serial.
namespace settings_ini {

enum class LinkKind { Serial, Tcp };

}  // namespace settings_ini
