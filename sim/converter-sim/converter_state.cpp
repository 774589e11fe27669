#include "sim/converter-sim/converter_state.h"

namespace converter_sim {

int DataBits(const SerialLine& line) { return 5 + (line.lineControl & 0x03); }

int StopBits(const SerialLine& line) { return (line.lineControl & 0x04) ? 2 : 1; }

int ParityCode(const SerialLine& line) {
  if (!(line.lineControl & 0x08)) return 0;
  return 1 + ((line.lineControl >> 4) & 0x03);
}

SerialLine WithDataBits(SerialLine line, int bits) {
  line.lineControl = static_cast<uint8_t>((line.lineControl & ~0x03) | ((bits - 5) & 0x03));
  return line;
}

SerialLine WithStopBits(SerialLine line, int bits) {
  line.lineControl = static_cast<uint8_t>((line.lineControl & ~0x04) | (bits == 2 ? 0x04 : 0));
  return line;
}

SerialLine WithParity(SerialLine line, int code) {
  line.lineControl &= static_cast<uint8_t>(~0x38);
  if (code > 0) line.lineControl |= static_cast<uint8_t>(0x08 | (((code - 1) & 0x03) << 4));
  return line;
}

std::string Describe(const SerialLine& line) {
  static const char kParity[] = "NOEMS";
  return std::to_string(line.baudRate) + " " + std::to_string(DataBits(line)) + kParity[ParityCode(line)] +
         std::to_string(StopBits(line));
}

}  // namespace converter_sim
