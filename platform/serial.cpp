#include "platform/serial.h"

namespace platform {

uint32_t SerialWriteBoundMs(size_t count, int32_t baudRate) {
  constexpr uint64_t kSlowestBaud = 1200;
  const uint64_t baud = baudRate > 0 && static_cast<uint64_t>(baudRate) > kSlowestBaud ? static_cast<uint64_t>(baudRate) : kSlowestBaud;
  const uint64_t lineMs = (uint64_t{count} * 10 * 1000 + baud - 1) / baud;
  const uint64_t bound = lineMs + 1000;
  return bound > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bound);
}

}  // namespace platform
