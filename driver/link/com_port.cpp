#include "driver/link/com_port.h"

namespace driver::link {

// A write may take the line time of its bytes and one second more (SerialWriteBoundMs):
// a device that takes no more bytes must not hang the till.
COMPort::~COMPort() {
  if (device_) device_->Close();
}

bool COMPort::Open(const std::string& deviceName, int32_t baudRate) {
  device_ = platform::SerialDevice::Open(deviceName, failure_);
  if (!device_) return false;
  // The whole line in one write of the settings and one of the timeouts: reads return at
  // once; 8 data bits, no parity, one stop bit, no handshake, no XON/XOFF, at the speed.
  bool set = ReadSettings();
  if (set) {
    settings_.baudRate = baudRate;
    settings_.dataBits = platform::DataBits::Eight;
    settings_.parity = platform::Parity::None;
    settings_.stopBits = platform::StopBits::One;
    settings_.ctsOutFlow = false;
    settings_.dsrOutFlow = false;
    settings_.rtsControl = platform::RtsControl::Enable;
    settings_.xonXoffOut = false;
    settings_.xonXoffIn = false;
    set = WriteSettings() && SetTimeouts(platform::kMaxDword, 0, 0);
  }
  if (set) return true;
  // A failed open leaves the device free.
  device_->Close();
  device_.reset();
  return false;
}

bool COMPort::ReadSettings() { return (device_ && device_->GetSettings(settings_)) || Fail(); }

bool COMPort::WriteSettings() { return (device_ && device_->SetSettings(settings_)) || Fail(); }

bool COMPort::SetBaudRate(int32_t baud) {
  settings_.baudRate = baud;
  return WriteSettings();
}

// The driver speaks of the line in the device control block's byte codes (parity 0 = none,
// stop bits 0 = one); the serial layer in its own types. A code that no line has is a
// setting the device refuses.
template <typename Setting>
bool COMPort::SetField(Setting& field, std::optional<Setting> value) {
  if (!value) return Fail(platform::InvalidArgumentFailure());
  field = *value;
  return WriteSettings();
}

bool COMPort::SetParity(uint8_t parity) { return SetField(settings_.parity, platform::ParityFromCode(parity)); }

bool COMPort::SetByteSize(uint8_t bits) { return SetField(settings_.dataBits, platform::DataBitsFromCode(bits)); }

bool COMPort::SetStopBits(uint8_t stopBits) { return SetField(settings_.stopBits, platform::StopBitsFromCode(stopBits)); }

bool COMPort::SetXonXoff(bool on) {
  settings_.xonXoffOut = on;
  settings_.xonXoffIn = on;
  return WriteSettings();
}

bool COMPort::SetHandshake(bool on) {
  settings_.ctsOutFlow = on;
  settings_.dsrOutFlow = false;
  settings_.rtsControl = on ? platform::RtsControl::Handshake : platform::RtsControl::Enable;
  return WriteSettings();
}

bool COMPort::SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
  platform::SerialTimeouts t;
  if (!device_ || !device_->GetTimeouts(t)) return Fail();
  t.readInterval = interval;
  t.readTotalMultiplier = interval == platform::kMaxDword ? 0 : multiplier;
  t.readTotalConstant = interval == platform::kMaxDword ? 0 : constant;
  return device_->SetTimeouts(t) || Fail();
}

bool COMPort::Write(const void* bytes, size_t count) {
  size_t written = 0;
  return (device_ && device_->Write(bytes, count, platform::SerialWriteBoundMs(count, settings_.baudRate), written)) ||
         Fail();
}

bool COMPort::Close() {
  if (!device_) return true;
  const bool closed = device_->Close();
  if (!closed) failure_ = device_->LastFailure();
  device_.reset();
  settings_ = {};
  return closed;
}

bool COMPort::Fail() {
  // Without a device (never opened, or closed) nothing was there to take the call.
  return Fail(device_ ? device_->LastFailure() : platform::InvalidArgumentFailure());
}

bool COMPort::Fail(platform::LinkFailure failure) {
  failure_ = std::move(failure);
  return false;
}

}  // namespace driver::link
