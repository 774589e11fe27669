#pragma once
// The device control block as a termios record, both ways, and what counts as a terminal.
#include <sys/stat.h>
#include <termios.h>

#include "platform/serial.h"

namespace platform {
// Speeds outside the standard table read as 0 here (the device knows them).
SerialSettings SettingsFromTermios(const termios& tio);
// Raw line, the framing and flow control of the block; false for what no line can do.
bool SettingsToTermios(const SerialSettings& settings, termios& tio);
// A terminal device: a character device of the kernel's tty subsystem, or a pseudo-terminal
// slave (devpts devices have no entry under /sys/dev/char). Asked of a descriptor opened
// with O_PATH, so nothing has opened the device itself yet.
bool IsTerminalDevice(int pathFd);
// Terminals that belong to the system or to the caller and never to a display: the
// controlling terminal (/dev/tty), the console, the virtual consoles (tty0 to tty63) and
// the caller's own controlling terminal, known by their device numbers whatever the name.
// The reason for the user, or null for any other terminal (a pseudo-terminal of another
// session is one).
const char* OwnTerminalReason(const struct stat& device);
}  // namespace platform
