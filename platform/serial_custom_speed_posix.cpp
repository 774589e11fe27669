#include "platform/serial_custom_speed_posix.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool ReadCustomSpeed(int fd, int32_t& baud) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  baud = static_cast<int32_t>(tio.c_ospeed);
  return true;
}

bool WriteCustomSpeed(int fd, int32_t baud) {
  termios2 tio{};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_cflag &= ~CBAUD;
  tio.c_cflag |= BOTHER;
  tio.c_ospeed = tio.c_ispeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &tio) != 0) return false;
  termios2 check{};
  return ioctl(fd, TCGETS2, &check) == 0 && check.c_ospeed == static_cast<speed_t>(baud);
}

}  // namespace platform
