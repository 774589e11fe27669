#include "zetlc/serial_link.h"

#include "zetlc/zetlc.h"

namespace zetlc {

int32_t SerialLink::Open(const std::string& name, std::unique_ptr<Link>& link) {
  std::unique_ptr<platform::SerialDevice> device = platform::SerialDevice::Open(name);
  if (!device) return ZETLC_OPEN_FAILED;
  platform::SerialSettings settings;
  if (!device->GetSettings(settings)) {
    device->Close();
    return ZETLC_OPEN_FAILED;
  }
  // 8N1 without flow control; the speed stays as the device has it until sbr1.
  settings.dataBits = platform::DataBits::Eight;
  settings.parity = platform::Parity::None;
  settings.stopBits = platform::StopBits::One;
  settings.ctsOutFlow = false;
  settings.dsrOutFlow = false;
  settings.rtsControl = platform::RtsControl::Enable;
  settings.xonXoffOut = false;
  settings.xonXoffIn = false;
  platform::SerialTimeouts timeouts;
  timeouts.readInterval = platform::kMaxDword;  // with both totals 0: reads return at once
  if (!device->SetSettings(settings) || !device->SetTimeouts(timeouts)) {
    device->Close();
    return ZETLC_OPEN_FAILED;
  }
  link.reset(new SerialLink(std::move(device), settings));
  return ZETLC_OK;
}

int32_t SerialLink::Send(const uint8_t* bytes, int32_t count, int32_t& sent) {
  size_t written = 0;
  const bool ok = device_->Write(bytes, static_cast<size_t>(count), platform::SerialWriteBoundMs(static_cast<size_t>(count), settings_.baudRate), written);
  sent = static_cast<int32_t>(written);
  return ok ? ZETLC_OK : ZETLC_IO_FAILED;
}

int32_t SerialLink::Receive(uint8_t* buffer, int32_t capacity, int32_t& received) {
  size_t got = 0;
  const bool ok = device_->Read(buffer, static_cast<size_t>(capacity), got);
  received = static_cast<int32_t>(got);
  return ok ? ZETLC_OK : ZETLC_IO_FAILED;
}

int32_t SerialLink::SetBitRate(int32_t bitRate) {
  platform::SerialSettings wanted = settings_;
  wanted.baudRate = bitRate;
  return Apply(wanted);
}

int32_t SerialLink::SetParity(platform::Parity parity) {
  platform::SerialSettings wanted = settings_;
  wanted.parity = parity;
  return Apply(wanted);
}

int32_t SerialLink::Apply(const platform::SerialSettings& wanted) {
  if (!device_->SetSettings(wanted)) {
    device_->SetSettings(settings_);  // keep the line as it was
    return ZETLC_REFUSED;
  }
  settings_ = wanted;
  return ZETLC_OK;
}

}  // namespace zetlc
