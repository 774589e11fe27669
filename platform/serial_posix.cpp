#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/serial_custom_speed_posix.h"
#include "platform/serial_settings_writes.h"
#include "platform/serial_termios_posix.h"
#include "platform/system_error.h"

namespace platform {
namespace {

struct SpeedCode {
  int32_t baud;
  speed_t code;
};

constexpr SpeedCode kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool StandardSpeed(int32_t baud, speed_t& code) {
  for (const auto& s : kSpeeds)
    if (s.baud == baud) return code = s.code, true;
  return false;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

class PosixSerialDevice final : public SerialDevice {
 public:
  explicit PosixSerialDevice(int fd) : fd_(fd) {}
  ~PosixSerialDevice() override { Close(); }

  bool GetSettings(SerialSettings& s) override {
    termios tio{};
    if (fd_ < 0) return Fail(EBADF);
    if (tcgetattr(fd_, &tio) != 0) return Fail(errno);
    s = SettingsFromTermios(tio);
    if (s.baudRate == 0) ReadCustomSpeed(fd_, s.baudRate);
    return true;
  }

  bool SetSettings(const SerialSettings& s) override {
    termios tio{};
    if (fd_ < 0) return Fail(EBADF);
    if (tcgetattr(fd_, &tio) != 0) return Fail(errno);
    if (!SettingsToTermios(s, tio)) return Fail(EINVAL);
    CountSerialSettingsWrite();
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return Fail(errno);
    speed_t code;
    if (!StandardSpeed(s.baudRate, code)) {
      CountSerialSettingsWrite();
      if (!WriteCustomSpeed(fd_, s.baudRate)) return Fail(errno);
    }
    // Modem lines: not every device has them (a pseudo-terminal has none).
    int rts = TIOCM_RTS;
    if (s.rtsControl == RtsControl::Enable) ioctl(fd_, TIOCMBIS, &rts);
    if (s.rtsControl == RtsControl::Disable) ioctl(fd_, TIOCMBIC, &rts);
    return true;
  }

  bool GetTimeouts(SerialTimeouts& t) override {
    if (fd_ < 0) return Fail(EBADF);
    t = timeouts_;
    return true;
  }

  bool SetTimeouts(const SerialTimeouts& t) override {
    if (fd_ < 0) return Fail(EBADF);
    timeouts_ = t;
    return true;
  }

  bool Write(const void* bytes, size_t count, uint32_t timeoutMs, size_t& written) override {
    written = 0;
    if (fd_ < 0) return Fail(EBADF);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(bytes);
    while (written < count) {
      ssize_t n = ::write(fd_, p + written, count - written);
      if (n > 0) {
        written += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return Fail(errno);
      pollfd pfd{fd_, POLLOUT, 0};
      int left = RemainingMs(deadline);
      if (left == 0) return Fail(ETIMEDOUT);
      int r = poll(&pfd, 1, left);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Fail(errno);
      if (r == 0) return Fail(ETIMEDOUT);
      // A device that went away: the next write would say EIO as well.
      if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) return Fail(EIO);
    }
    return true;
  }

  bool Read(void* buffer, size_t capacity, size_t& received) override {
    received = 0;
    if (fd_ < 0) return Fail(EBADF);
    const bool atOnce = timeouts_.readInterval == kMaxDword && timeouts_.readTotalMultiplier == 0 &&
                        timeouts_.readTotalConstant == 0;
    const uint64_t totalMs =
        uint64_t{timeouts_.readTotalMultiplier} * capacity + timeouts_.readTotalConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    const bool intervalBound = timeouts_.readInterval > 0 && timeouts_.readInterval != kMaxDword;
    auto lastByte = Clock::now();
    char* p = static_cast<char*>(buffer);
    while (received < capacity) {
      ssize_t n = ::read(fd_, p + received, capacity - received);
      if (n > 0) {
        received += static_cast<size_t>(n);
        lastByte = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // A raw terminal answers 0 (or EAGAIN) when nothing has arrived; a hang-up is an error.
      if (n < 0 && errno != EAGAIN) return received > 0 || Fail(errno);
      if (atOnce) return true;
      // Both waits count from fixed moments, so a signal that cuts one short does not renew it.
      int wait = -1;
      if (totalMs > 0) wait = RemainingMs(deadline);
      if (received > 0 && intervalBound) {
        const int interval = RemainingMs(lastByte + std::chrono::milliseconds(timeouts_.readInterval));
        if (wait < 0 || interval < wait) wait = interval;
      }
      if (wait == 0) return true;
      pollfd pfd{fd_, POLLIN, 0};
      int r = poll(&pfd, 1, wait);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Fail(errno);
      if (r == 0) return true;
      if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) return received > 0 || Fail(EIO);
    }
    return true;
  }

  bool Close() override {
    if (fd_ < 0) return true;
    // Lift the exclusive mark so that a user who is not root can open the device again.
    ioctl(fd_, TIOCNXCL);
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0 || Fail(errno);
  }

 private:
  bool Fail(int code) {
    lastFailure_ = SystemLinkFailure(code);
    return false;
  }

  int fd_;
  SerialTimeouts timeouts_{};
};

}  // namespace

SerialSettings SettingsFromTermios(const termios& tio) {
  SerialSettings s;
  speed_t code = cfgetospeed(&tio);
  s.baudRate = 0;
  for (const auto& sp : kSpeeds)
    if (sp.code == code) s.baudRate = sp.baud;
  switch (tio.c_cflag & CSIZE) {
    case CS5: s.dataBits = DataBits::Five; break;
    case CS6: s.dataBits = DataBits::Six; break;
    case CS7: s.dataBits = DataBits::Seven; break;
    default: s.dataBits = DataBits::Eight; break;
  }
  if (!(tio.c_cflag & PARENB)) {
    s.parity = Parity::None;
  } else if (tio.c_cflag & CMSPAR) {
    s.parity = (tio.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
  } else {
    s.parity = (tio.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  }
  s.stopBits = (tio.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
  s.ctsOutFlow = (tio.c_cflag & CRTSCTS) != 0;
  s.dsrOutFlow = false;
  s.rtsControl = s.ctsOutFlow ? RtsControl::Handshake : RtsControl::Enable;
  s.xonXoffOut = (tio.c_iflag & IXON) != 0;
  s.xonXoffIn = (tio.c_iflag & IXOFF) != 0;
  return s;
}

namespace {

// The termios flags of a framing; false for one that no line here has.
bool SizeFlag(DataBits bits, tcflag_t& flag) {
  switch (bits) {
    case DataBits::Five: flag = CS5; return true;
    case DataBits::Six: flag = CS6; return true;
    case DataBits::Seven: flag = CS7; return true;
    case DataBits::Eight: flag = CS8; return true;
  }
  return false;
}

bool ParityFlags(Parity parity, tcflag_t& flags) {
  switch (parity) {
    case Parity::None: flags = 0; return true;
    case Parity::Odd: flags = PARENB | PARODD; return true;
    case Parity::Even: flags = PARENB; return true;
    case Parity::Mark: flags = PARENB | PARODD | CMSPAR; return true;
    case Parity::Space: flags = PARENB | CMSPAR; return true;
  }
  return false;
}

bool StopFlag(StopBits stopBits, tcflag_t& flag) {
  switch (stopBits) {
    case StopBits::One: flag = 0; return true;
    case StopBits::Two: flag = CSTOPB; return true;
    case StopBits::OneAndAHalf: return false;  // no such setting here
  }
  return false;
}

}  // namespace

bool SettingsToTermios(const SerialSettings& s, termios& tio) {
  tcflag_t size = 0, parity = 0, stop = 0;
  if (!SizeFlag(s.dataBits, size) || !ParityFlags(s.parity, parity) || !StopFlag(s.stopBits, stop) || s.baudRate <= 0)
    return false;
  // A Windows serial device has no line discipline: bytes go out and come in unchanged.
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= size | parity | stop;
  if (s.ctsOutFlow || s.rtsControl == RtsControl::Handshake) tio.c_cflag |= CRTSCTS;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (s.xonXoffOut) tio.c_iflag |= IXON;
  if (s.xonXoffIn) tio.c_iflag |= IXOFF;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  speed_t code;
  // A speed outside the table is set afterwards through the kernel's own record.
  if (StandardSpeed(s.baudRate, code) && (cfsetispeed(&tio, code) != 0 || cfsetospeed(&tio, code) != 0)) return false;
  return true;
}

std::string SerialDevicePath(const std::string& name) {
  std::string n = name;
  if (n.rfind("\\\\.\\", 0) == 0) n = n.substr(4);
  if (n.size() > 3 && (n[0] == 'C' || n[0] == 'c') && (n[1] == 'O' || n[1] == 'o') &&
      (n[2] == 'M' || n[2] == 'm')) {
    bool digits = true;
    for (size_t i = 3; i < n.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(n[i]));
    if (digits && n.size() <= 6) {
      int index = std::stoi(n.substr(3));
      if (index >= 1) return "/dev/ttyS" + std::to_string(index - 1);
    }
  }
  return n;
}

namespace {
constexpr long kDevptsMagic = 0x1cd1;  // the file system of pseudo-terminal slaves
}  // namespace

bool IsTerminalDevice(int pathFd) {
  struct stat st {};
  if (fstat(pathFd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const std::string sys = "/sys/dev/char/" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)) + "/subsystem";
  char target[PATH_MAX];
  const ssize_t n = readlink(sys.c_str(), target, sizeof target - 1);
  if (n > 0) {
    const std::string link(target, static_cast<size_t>(n));
    return link.size() >= 4 && link.compare(link.size() - 4, 4, "/tty") == 0;
  }
  struct statfs fs {};
  return fstatfs(pathFd, &fs) == 0 && fs.f_type == kDevptsMagic;
}

namespace {

// The device number of this process's controlling terminal, from the kernel's record of the
// process (field tty_nr, in the kernel's own encoding); none without one. Read without
// allocating, so that an open in a process short of memory still makes this check.
bool ControllingTerminal(dev_t& device) {
  char text[512];
  const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = ::read(fd, text, sizeof text - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  // "pid (name) state ppid pgrp session tty_nr ...": the name may hold anything, so the
  // fields count from its last parenthesis.
  const char* p = std::strrchr(text, ')');
  if (p == nullptr) return false;
  ++p;
  for (int field = 0; field < 5; ++field) {
    while (*p == ' ') ++p;
    if (field < 4) {
      while (*p != ' ' && *p != '\0') ++p;
      if (*p == '\0') return false;
    }
  }
  char* end = nullptr;
  const unsigned long long tty = std::strtoull(p, &end, 10);
  if (end == p || tty == 0) return false;
  device = makedev(static_cast<unsigned>((tty >> 8) & 0xfff), static_cast<unsigned>((tty & 0xff) | ((tty >> 12) & 0xfff00)));
  return true;
}

}  // namespace

const char* OwnTerminalReason(const struct stat& device) {
  if (!S_ISCHR(device.st_mode)) return nullptr;
  const unsigned ttyMajor = major(device.st_rdev), ttyMinor = minor(device.st_rdev);
  // Linux's fixed numbers: 5,0 /dev/tty; 5,1 /dev/console; 4,0 to 4,63 the virtual consoles
  // (4,64 and up are the serial ports ttyS0...).
  if (ttyMajor == 5 && ttyMinor == 0) return "the controlling terminal of the program that opens it, not a serial line";
  if (ttyMajor == 5 && ttyMinor == 1) return "the system console, not a serial line";
  if (ttyMajor == 4 && ttyMinor < 64) return "a virtual console, not a serial line";
  dev_t own = 0;
  if (ControllingTerminal(own) && device.st_rdev == own) return "the controlling terminal of this program, not a serial line";
  return nullptr;
}

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& name, LinkFailure& failure) {
  const std::string path = SerialDevicePath(name);
  auto fail = [&failure](int code) -> std::unique_ptr<SerialDevice> {
    failure = SystemLinkFailure(code);
    return nullptr;
  };
  if (path.empty()) return fail(ENOENT);
  // Look the name up once, without opening what it names; check that it is a terminal,
  // then open that very file for writing (no second lookup that could land elsewhere).
  struct PathDescriptor {
    int fd;
    ~PathDescriptor() {
      if (fd >= 0) ::close(fd);
    }
  } looked{::open(path.c_str(), O_PATH | O_CLOEXEC)};
  if (looked.fd < 0) return fail(errno);
  // What a terminal request answers on anything else.
  if (!IsTerminalDevice(looked.fd)) return fail(ENOTTY);
  struct stat device {};
  if (fstat(looked.fd, &device) != 0) return fail(errno);
  if (const char* own = OwnTerminalReason(device)) {
    failure = {LinkFailureKind::NotSerialLine, own};
    return nullptr;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(looked.fd);
  const int fd = ::open(self.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // Exclusive between processes through the lock (root ignores TIOCEXCL). A failure here
  // closes without TIOCNXCL: the exclusive mark may be another holder's. A device whose
  // lock another holds is busy, as the kernel tells a second opener of an exclusive terminal.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    const int code = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return fail(code);
  }
  try {
    return std::make_unique<PosixSerialDevice>(fd);
  } catch (...) {
    // Out of memory: the device is left free, as any failed open leaves it.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    throw;
  }
}

}  // namespace platform
