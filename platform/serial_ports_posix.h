#pragma once
// The serial port lists of serial_ports.h read from a system laid out under `root` (its
// sys/class/tty and dev/serial/by-id), so that they can be looked at for a system other
// than the running one. The names are those of that system: "/dev/ttyUSB0", never with
// `root` in front. "/" is the running system.
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::optional<std::vector<std::string>> SerialPortNamesUnder(const std::string& root);
std::optional<std::string> FirstSerialPortUnder(const std::string& root);

}  // namespace platform
