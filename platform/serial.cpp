#include "platform/serial.h"

#include <atomic>

#include "platform/serial_settings_writes.h"

namespace platform {
namespace {
std::atomic<uint64_t> settingsWrites{0};
}  // namespace

uint64_t SerialSettingsWrites() { return settingsWrites.load(); }

void CountSerialSettingsWrite() { settingsWrites.fetch_add(1); }

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& name) {
  LinkFailure failure;
  return Open(name, failure);
}

std::optional<DataBits> DataBitsFromCode(int code) {
  if (code < 5 || code > 8) return std::nullopt;
  return static_cast<DataBits>(code);
}

std::optional<Parity> ParityFromCode(int code) {
  if (code < 0 || code > 4) return std::nullopt;
  return static_cast<Parity>(code);
}

std::optional<StopBits> StopBitsFromCode(int code) {
  if (code < 0 || code > 2) return std::nullopt;
  return static_cast<StopBits>(code);
}

uint32_t SerialWriteBoundMs(size_t count, int32_t baudRate) {
  constexpr uint64_t kSlowestBaud = 1200;
  const uint64_t baud = baudRate > 0 && static_cast<uint64_t>(baudRate) > kSlowestBaud ? static_cast<uint64_t>(baudRate) : kSlowestBaud;
  const uint64_t lineMs = (uint64_t{count} * 10 * 1000 + baud - 1) / baud;
  const uint64_t bound = lineMs + 1000;
  return bound > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bound);
}

}  // namespace platform
