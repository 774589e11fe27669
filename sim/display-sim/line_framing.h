#pragma once
// What a display's receiver makes of bytes sent with another line framing.
// A display reads 8 data bits, no parity, at its own speed; bytes sent at another speed
// arrive as other bytes (often more or fewer of them), the way a real UART samples them.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/settings_ini.h"

namespace display_sim {

struct LineFraming {
  int32_t baudRate = settings_ini::kDeliveredBaudRate;
  int stopBits = 1;  // 1 or 2
  bool operator==(const LineFraming&) const = default;
};

// Describes a framing for people, e.g. "9600 bit/s, 2 stop bits".
std::string Describe(const LineFraming& framing);

// The bytes a receiver with framing `own` takes from `bytes` sent back to back with
// framing `sender`. Equal framings give the bytes unchanged.
std::string ReceiveWithFraming(std::string_view bytes, const LineFraming& sender, const LineFraming& own);

}  // namespace display_sim
