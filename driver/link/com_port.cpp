#include "driver/link/com_port.h"

#include "platform/system_error.h"

namespace driver::link {
namespace {

// The driver speaks of the line in the device control block's byte codes (parity 0 = none,
// stop bits 0 = one); the serial layer in its own types. A code that no line has is a
// setting the device refuses.
template <typename Setting>
Setting Typed(std::optional<Setting> setting) {
  if (!setting) throw COMPortError("COMPort: could not modify serial port state.", platform::InvalidArgumentText());
  return *setting;
}

}  // namespace

// A write may take the line time of its bytes and one second more (SerialWriteBoundMs):
// a device that takes no more bytes must not hang the till.
COMPort::~COMPort() {
  if (device_) device_->Close();
}

void COMPort::Open(const std::string& deviceName, int32_t baudRate) {
  std::string reason;
  device_ = platform::SerialDevice::Open(deviceName, reason);
  if (!device_) throw COMPortError("COMPort: failed to open.", reason);
  try {
    // The whole line in one write of the settings and one of the timeouts: reads return at
    // once; 8 data bits, no parity, one stop bit, no handshake, no XON/XOFF, at the speed.
    ReadSettings();
    settings_.baudRate = baudRate;
    settings_.dataBits = platform::DataBits::Eight;
    settings_.parity = platform::Parity::None;
    settings_.stopBits = platform::StopBits::One;
    settings_.ctsOutFlow = false;
    settings_.dsrOutFlow = false;
    settings_.rtsControl = platform::RtsControl::Enable;
    settings_.xonXoffOut = false;
    settings_.xonXoffIn = false;
    WriteSettings();
    SetTimeouts(platform::kMaxDword, 0, 0);
  } catch (...) {
    // A failed open leaves the device free.
    device_->Close();
    device_.reset();
    throw;
  }
}

void COMPort::ReadSettings() {
  if (!device_ || !device_->GetSettings(settings_)) Fail("COMPort: could not retrieve serial port state.");
}

void COMPort::WriteSettings() {
  if (!device_ || !device_->SetSettings(settings_)) Fail("COMPort: could not modify serial port state.");
}

void COMPort::SetBaudRate(int32_t baud) {
  settings_.baudRate = baud;
  WriteSettings();
}

void COMPort::SetParity(uint8_t parity) {
  settings_.parity = Typed(platform::ParityFromCode(parity));
  WriteSettings();
}

void COMPort::SetByteSize(uint8_t bits) {
  settings_.dataBits = Typed(platform::DataBitsFromCode(bits));
  WriteSettings();
}

void COMPort::SetStopBits(uint8_t stopBits) {
  settings_.stopBits = Typed(platform::StopBitsFromCode(stopBits));
  WriteSettings();
}

void COMPort::SetXonXoff(bool on) {
  settings_.xonXoffOut = on;
  settings_.xonXoffIn = on;
  WriteSettings();
}

void COMPort::SetHandshake(bool on) {
  settings_.ctsOutFlow = on;
  settings_.dsrOutFlow = false;
  settings_.rtsControl = on ? platform::RtsControl::Handshake : platform::RtsControl::Enable;
  WriteSettings();
}

void COMPort::SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
  platform::SerialTimeouts t;
  if (!device_ || !device_->GetTimeouts(t)) Fail("COMPort: failed to retrieve timeouts.");
  t.readInterval = interval;
  t.readTotalMultiplier = interval == platform::kMaxDword ? 0 : multiplier;
  t.readTotalConstant = interval == platform::kMaxDword ? 0 : constant;
  if (!device_->SetTimeouts(t)) Fail("COMPort: failed to modify timeouts.");
}

size_t COMPort::Write(const void* bytes, size_t count) {
  size_t written = 0;
  if (!device_ || !device_->Write(bytes, count, platform::SerialWriteBoundMs(count, settings_.baudRate), written))
    Fail("COMPort: write failed.");
  return written;
}

void COMPort::Close() {
  if (!device_) return;
  const bool closed = device_->Close();
  const std::string reason = device_->LastError();
  device_.reset();
  settings_ = {};
  if (!closed) throw COMPortError("COMPort: failed to close.", reason);
}

void COMPort::Fail(const char* what) const {
  // Without a device (never opened, or closed) nothing was there to take the call.
  throw COMPortError(what, device_ ? device_->LastError() : platform::InvalidArgumentText());
}

}  // namespace driver::link
