#pragma once
// A link on a serial port: 8 data bits, no parity, one stop bit, no flow control;
// reads return at once with whatever has arrived.
#include <memory>
#include <string>

#include "platform/serial.h"
#include "zetlc/link.h"

namespace zetlc {

class SerialLink final : public Link {
 public:
  // The name as the tool gives it: a path, "COMn", or either with the prefix "\\.\".
  static int32_t Open(const std::string& name, std::unique_ptr<Link>& link);

  int32_t Send(const uint8_t* bytes, int32_t count, int32_t& sent) override;
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t& received) override;
  int32_t SetBitRate(int32_t bitRate) override;
  int32_t SetParity(platform::Parity parity) override;

 private:
  SerialLink(std::unique_ptr<platform::SerialDevice> device, const platform::SerialSettings& settings)
      : device_(std::move(device)), settings_(settings) {}
  int32_t Apply(const platform::SerialSettings& wanted);

  std::unique_ptr<platform::SerialDevice> device_;
  platform::SerialSettings settings_;
};

}  // namespace zetlc
