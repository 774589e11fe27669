#include "sim/converter-sim/converter_state.h"

namespace converter_sim {

using platform::DataBits;
using platform::Parity;
using platform::StopBits;

DataBits DataBitsOf(const SerialLine& line) { return static_cast<DataBits>(5 + (line.lineControl & 0x03)); }

StopBits StopBitsOf(const SerialLine& line) { return (line.lineControl & 0x04) ? StopBits::Two : StopBits::One; }

Parity ParityOf(const SerialLine& line) {
  if (!(line.lineControl & 0x08)) return Parity::None;
  return static_cast<Parity>(1 + ((line.lineControl >> 4) & 0x03));
}

SerialLine WithDataBits(SerialLine line, DataBits bits) {
  line.lineControl = static_cast<uint8_t>((line.lineControl & ~0x03) | ((static_cast<int>(bits) - 5) & 0x03));
  return line;
}

SerialLine WithStopBits(SerialLine line, StopBits stopBits) {
  line.lineControl = static_cast<uint8_t>((line.lineControl & ~0x04) | (stopBits != StopBits::One ? 0x04 : 0));
  return line;
}

SerialLine WithParity(SerialLine line, Parity parity) {
  line.lineControl &= static_cast<uint8_t>(~0x38);
  const int code = static_cast<int>(parity);
  if (code > 0) line.lineControl |= static_cast<uint8_t>(0x08 | (((code - 1) & 0x03) << 4));
  return line;
}

std::string Describe(const SerialLine& line) {
  static const char kParity[] = "NOEMS";
  return std::to_string(line.baudRate) + " " + std::to_string(static_cast<int>(DataBitsOf(line))) +
         kParity[static_cast<int>(ParityOf(line))] + (StopBitsOf(line) == StopBits::Two ? "2" : "1");
}

}  // namespace converter_sim
