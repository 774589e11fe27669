#pragma once
// Speeds outside the standard table, through the kernel's termios2 record.
// Kept apart: its kernel header cannot share a file with <termios.h>.
#include <cstdint>

namespace platform {
bool ReadCustomSpeed(int fd, int32_t& baud);
bool WriteCustomSpeed(int fd, int32_t baud);
}  // namespace platform
