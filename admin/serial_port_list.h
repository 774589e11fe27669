#pragma once
// The serial ports the system knows, as the port field's drop-down list offers them.
#include <QStringList>

namespace admin {

// Device paths (e.g. "/dev/ttyS0", "/dev/ttyUSB0"), sorted.
QStringList SystemSerialPorts();
// Sorted as text, case-insensitively, in the user's locale order, so "COM10" comes before
// "COM2" (no numeric ordering).
QStringList SortedPortNames(QStringList names);

}  // namespace admin
