#pragma once
// How the tool reaches a display: on a serial port of its own, or over TCP through an
// Ethernet-to-serial converter. A record keeps it in fIsComPort, non-zero for serial.
namespace admin {

enum class Transport { Serial, Tcp };

}  // namespace admin
