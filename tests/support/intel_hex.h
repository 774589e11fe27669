#pragma once
// Intel HEX records for firmware tests and benchmarks: any count, address and type,
// always with the right checksum, upper-case digits, no line break.
#include <cstdio>
#include <string>

namespace testing_support {

inline std::string HexRecord(unsigned count, unsigned address, unsigned type, const std::string& data) {
  std::string bytes;
  bytes += static_cast<char>(count);
  bytes += static_cast<char>(address >> 8 & 0xFF);
  bytes += static_cast<char>(address & 0xFF);
  bytes += static_cast<char>(type);
  bytes += data;
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  bytes += static_cast<char>((0x100 - sum % 256) % 256);
  std::string line = ":";
  char digits[3];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    line += digits;
  }
  return line;
}

// A data record whose count is the length of `data`.
inline std::string HexDataRecord(unsigned address, const std::string& data) {
  return HexRecord(static_cast<unsigned>(data.size()), address, 0, data);
}

}  // namespace testing_support
