#pragma once
// The converter's serial framing as one byte laid out like a 16550 line control register
// (bits 0-1 data bits - 5, bit 2 two stop bits, bit 3 parity on, bits 4-5 parity kind),
// and as the indices of the window's three boxes.
#include <cstdint>
#include <string>
#include <string_view>

namespace admin::discovery {

struct Framing {
  int dataBitsIndex = 3;  // "5", "6", "7", "8"
  int stopBitsIndex = 0;  // "1", "2"
  int parityIndex = 0;    // "NONE", "ODD", "EVEN", "MARK", "SPACE"
};

// Parity "NONE" leaves bit 3 clear and sets bits 4-5, so 8N1 is 0x33.
uint8_t LineControlByte(const Framing& framing);
// Bits 6-7 are ignored.
Framing FramingFromLineControl(uint8_t lineControl);

// "8N1", "7E2": data bits, parity letter (N, O, E, M, S), stop bits; indices in the boxes' ranges.
std::string FramingText(const Framing& framing);
// Accepts the parity letter in either case. False for anything else.
bool ParseFramingText(std::string_view text, Framing& framing);

}  // namespace admin::discovery
