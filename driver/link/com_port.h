#pragma once
// COMPort owns one open serial device. Every failure raises COMPortError with an
// English text beginning "COMPort: " and the system's reason; the display's link above
// catches all of them.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/serial.h"

namespace driver::link {

class COMPortError : public std::runtime_error {
 public:
  COMPortError(const char* what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}
  // The system's text for the failure underneath.
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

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
  void Open(const std::string& deviceName, int32_t baudRate);
  // Each of these changes one field of the line and writes the whole line again.
  void SetBaudRate(int32_t baud);
  void SetParity(uint8_t parity);
  void SetByteSize(uint8_t bits);
  void SetStopBits(uint8_t stopBits);
  void SetXonXoff(bool on);
  void SetHandshake(bool on);
  void SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant);
  // One write of all bytes; returns how many were written.
  size_t Write(const void* bytes, size_t count);
  void Close();

  bool IsOpen() const { return device_ != nullptr; }

 private:
  void ReadSettings();
  void WriteSettings();
  // Raises the error `what` with the device's reason.
  [[noreturn]] void Fail(const char* what) const;

  std::unique_ptr<platform::SerialDevice> device_;
  platform::SerialSettings settings_{};
};

}  // namespace driver::link
