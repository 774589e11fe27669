#pragma once
// The serial ports the system knows, as the tool's port list offers them: on Linux the
// paths of the serial devices (/dev/ttyS0, /dev/ttyUSB0), on Windows "\\.\" and the
// device name of every value under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Sorted as SortPortNames sorts. None when the system's list cannot be read, or a name
// does not fit where the system hands it over: the caller keeps the list it has.
std::optional<std::vector<std::string>> SerialPortNames();

// As text, ignoring case, in the user's order: "COM10" before "COM2" (no number order).
// Names that compare equal keep their order.
void SortPortNames(std::vector<std::string>& names);

// The serial port a new display proposes, where the system has a better proposal than the
// tool's "COM1": on Linux the first of SerialPortNames, by its stable name under
// /dev/serial/by-id/ where it has one (a USB adapter keeps that name whichever ttyUSB number
// it gets at boot). None where no serial port is found, and always on Windows, where "COM1"
// is the name a technician expects.
std::optional<std::string> FirstSerialPort();

}  // namespace platform
