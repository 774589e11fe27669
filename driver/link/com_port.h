#pragma once
// COMPort owns one open serial device. Every operation answers whether it went through;
// after one that did not, LastFailure() says why (its kind and the system's text).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/link_failure.h"
#include "platform/serial.h"

namespace driver::link {

class COMPort {
 public:
  COMPort() = default;
  ~COMPort();
  COMPort(const COMPort&) = delete;
  COMPort& operator=(const COMPort&) = delete;

  // Opens the device for exclusive use and sets its line at once, in one write of the
  // settings and one of the timeouts: the speed, 8 data bits, no parity, one stop bit, no
  // handshake, no XON/XOFF, reads that return at once. The other settings stay as the device
  // had them. A device that refuses the line fails the open and is left free.
  bool Open(const std::string& deviceName, int32_t baudRate);
  // Each of these changes one field of the line and writes the whole line again.
  bool SetBaudRate(int32_t baud);
  bool SetParity(uint8_t parity);
  bool SetByteSize(uint8_t bits);
  bool SetStopBits(uint8_t stopBits);
  bool SetXonXoff(bool on);
  bool SetHandshake(bool on);
  bool SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant);
  // One write of all bytes; false when they did not all go out in time.
  bool Write(const void* bytes, size_t count);
  // The device is let go whatever the system says; false when it reported a failure.
  bool Close();

  bool IsOpen() const { return device_ != nullptr; }
  const platform::LinkFailure& LastFailure() const { return failure_; }

 private:
  bool ReadSettings();
  bool WriteSettings();
  // Sets one field from a code of the device control block and writes the line.
  template <typename Setting>
  bool SetField(Setting& field, std::optional<Setting> value);
  // Keeps the device's failure (or, without a device, a value nothing took); answers false.
  bool Fail();
  bool Fail(platform::LinkFailure failure);

  std::unique_ptr<platform::SerialDevice> device_;
  platform::SerialSettings settings_{};
  platform::LinkFailure failure_;
};

}  // namespace driver::link
