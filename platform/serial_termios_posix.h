#pragma once
// The device control block as a termios record, both ways.
#include <termios.h>

#include "platform/serial.h"

namespace platform {
// Speeds outside the standard table read as 0 here (the device knows them).
SerialSettings SettingsFromTermios(const termios& tio);
// Raw line, the framing and flow control of the block; false for what no line can do.
bool SettingsToTermios(const SerialSettings& settings, termios& tio);
}  // namespace platform
