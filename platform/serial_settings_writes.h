#pragma once
// Inside the serial layer: each system's SetSettings and SetTimeouts count every write of a
// device's settings they make (SerialSettingsWrites in serial.h).
namespace platform {

void CountSerialSettingsWrite();

}  // namespace platform
