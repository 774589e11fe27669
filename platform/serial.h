#pragma once
// Serial devices, shaped after what the Windows serial API offers the driver:
// open by name for exclusive use, a device control block, timeouts, write, read, close.
//
// Names: on Linux the Windows device prefix "\\.\" is dropped, "COMn" is the n-th port of
// the system (/dev/ttyS<n-1>) and any other name is a path; on Windows a plain "COMn" is
// opened as "\\.\COMn" (ports above 9 need it) and any other name as it stands.
//
// Only a serial device opens as one: on Linux a terminal device (a tty of the kernel's
// tty subsystem, or a pseudo-terminal), checked before anything opens it for writing, but
// never the system's own terminals or the caller's (the controlling terminal /dev/tty, the
// console, the virtual consoles, the caller's own terminal by any name: refused with the
// reason); on Windows a character device that has a device control block (which a console
// has not).
//
// Every failure keeps the system's text. Where the system itself named none, the nearest
// system error stands for it: a name that is no serial device is "not a terminal" (ENOTTY;
// ERROR_INVALID_FUNCTION on Windows), a device another process holds is busy (EBUSY, as
// the kernel answers a second opener of an exclusive terminal), a write that ran out of
// time timed out (ETIMEDOUT; ERROR_TIMEOUT), a setting no line here has is invalid (EINVAL).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/link_failure.h"

namespace platform {

// The framing of a line. The values are the codes of the Windows device control block,
// so that the block takes them as they are.
enum class DataBits : uint8_t { Five = 5, Six = 6, Seven = 7, Eight = 8 };
enum class Parity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits : uint8_t { One = 0, OneAndAHalf = 1, Two = 2 };
enum class RtsControl : uint8_t { Disable, Enable, Handshake };

// The same from those codes (the data bits as their number); nothing for a code no line has.
std::optional<DataBits> DataBitsFromCode(int code);
std::optional<Parity> ParityFromCode(int code);
std::optional<StopBits> StopBitsFromCode(int code);

// The device control block: the line settings of an open device.
struct SerialSettings {
  int32_t baudRate = 9600;
  DataBits dataBits = DataBits::Eight;
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  bool ctsOutFlow = false;
  bool dsrOutFlow = false;
  RtsControl rtsControl = RtsControl::Enable;
  bool xonXoffOut = false;
  bool xonXoffIn = false;
};

constexpr uint32_t kMaxDword = 0xFFFFFFFFu;

struct SerialTimeouts {
  uint32_t readInterval = 0;  // kMaxDword with both totals 0: reads return at once
  uint32_t readTotalMultiplier = 0;
  uint32_t readTotalConstant = 0;
  uint32_t writeTotalMultiplier = 0;
  uint32_t writeTotalConstant = 0;
};

// The path a device name stands for on this system.
std::string SerialDevicePath(const std::string& name);

// How many times this process has written a device's line settings or timeouts to the
// system (Linux: tcsetattr, and the speed of its own for a speed termios has no code for;
// Windows: SetCommState, SetCommTimeouts), counted by SetSettings and SetTimeouts. On a USB
// serial adapter each such write is a control transfer of milliseconds and may glitch the
// line, so whoever opens a device makes as few as it can; tests count them.
uint64_t SerialSettingsWrites();

// How long a write of `count` bytes may take at `baudRate`: ten bit times a byte, at no
// less than 1200 bit/s (so a tiny configured speed cannot stretch it), and one second more.
uint32_t SerialWriteBoundMs(size_t count, int32_t baudRate);

class SerialDevice {
 public:
  // Opens an existing device for exclusive use by this process; nullptr on failure, with
  // its kind and the system's text in `failure`.
  static std::unique_ptr<SerialDevice> Open(const std::string& name, LinkFailure& failure);
  static std::unique_ptr<SerialDevice> Open(const std::string& name);
  virtual ~SerialDevice() = default;

  // The last call here that failed (a write that ran out of time counts as timed out):
  // its kind and the system's text; nothing while none has.
  const LinkFailure& LastFailure() const { return lastFailure_; }

  virtual bool GetSettings(SerialSettings& settings) = 0;
  virtual bool SetSettings(const SerialSettings& settings) = 0;
  virtual bool GetTimeouts(SerialTimeouts& timeouts) = 0;
  virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;
  // Writes all bytes, waiting at most timeoutMs in all; false when the device
  // fails or takes fewer bytes in that time. `written` says how many went out.
  virtual bool Write(const void* bytes, size_t count, uint32_t timeoutMs, size_t& written) = 0;
  // Reads what has arrived, at most `capacity` bytes, honouring the timeouts.
  virtual bool Read(void* buffer, size_t capacity, size_t& received) = 0;
  // Releases the device; false when the system reports a failure.
  virtual bool Close() = 0;

 protected:
  LinkFailure lastFailure_;
};

}  // namespace platform
