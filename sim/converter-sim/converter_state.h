#pragma once
// What a converter is: its identity on the network and the framing of its serial side.
// The TCP side (RFC 2217) and the discovery side (UDP) share one of these.
#include <array>
#include <cstdint>
#include <string>

#include "platform/serial.h"

namespace converter_sim {

// The serial side's framing: the speed and the line-control byte, laid out as the line
// control register of a 16550 UART (bits 0-1 data bits - 5, bit 2 two stop bits,
// bit 3 parity on, bits 4-5 parity kind: odd, even, mark, space).
struct SerialLine {
  int32_t baudRate = 9600;
  uint8_t lineControl = 0x03;  // 8 data bits, one stop bit, no parity
  bool operator==(const SerialLine&) const = default;
};

platform::DataBits DataBitsOf(const SerialLine& line);
platform::StopBits StopBitsOf(const SerialLine& line);  // one or two
platform::Parity ParityOf(const SerialLine& line);
SerialLine WithDataBits(SerialLine line, platform::DataBits bits);
SerialLine WithStopBits(SerialLine line, platform::StopBits stopBits);  // any but one sets two
SerialLine WithParity(SerialLine line, platform::Parity parity);
std::string Describe(const SerialLine& line);  // e.g. "9600 8N1"

struct ConverterState {
  std::array<uint8_t, 6> mac{0x00, 0x1A, 0x5A, 0x00, 0x00, 0x01};
  uint32_t address = 0x7F000001;  // host byte order
  uint32_t mask = 0xFF000000;
  uint16_t tcpPort = 20108;
  SerialLine configured;  // kept by the converter; a TCP client's changes last for its session
  SerialLine current;     // what the serial side uses now
};

}  // namespace converter_sim
