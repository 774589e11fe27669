#include "admin/core/discovery/line_control.h"

namespace admin::discovery {
namespace {
constexpr char kParityLetters[] = "NOEMS";
}

uint8_t LineControlByte(const Framing& framing) {
  // Parity index 0 gives (0 - 1) & 3 = 3 in bits 4-5: what the converters have always been sent.
  const int parity = framing.parityIndex > 0 ? 8 : 0;
  const int kind = ((framing.parityIndex - 1) & 3) << 4;
  return static_cast<uint8_t>(framing.dataBitsIndex + framing.stopBitsIndex * 4 + parity + kind);
}

Framing FramingFromLineControl(uint8_t lineControl) {
  Framing framing;
  framing.dataBitsIndex = lineControl & 3;
  framing.stopBitsIndex = lineControl >> 2 & 1;
  framing.parityIndex = (lineControl & 8) ? (lineControl >> 4 & 3) + 1 : 0;
  return framing;
}

std::string FramingText(const Framing& framing) {
  std::string text;
  text += static_cast<char>('5' + framing.dataBitsIndex);
  text += kParityLetters[framing.parityIndex];
  text += static_cast<char>('1' + framing.stopBitsIndex);
  return text;
}

bool ParseFramingText(std::string_view text, Framing& framing) {
  if (text.size() != 3) return false;
  const char data = text[0];
  const char parity = static_cast<char>(text[1] >= 'a' && text[1] <= 'z' ? text[1] - 'a' + 'A' : text[1]);
  const char stop = text[2];
  const std::string_view letters(kParityLetters);
  const std::size_t parityIndex = letters.find(parity);
  if (data < '5' || data > '8' || parityIndex == std::string_view::npos || (stop != '1' && stop != '2')) return false;
  framing.dataBitsIndex = data - '5';
  framing.parityIndex = static_cast<int>(parityIndex);
  framing.stopBitsIndex = stop - '1';
  return true;
}

}  // namespace admin::discovery
