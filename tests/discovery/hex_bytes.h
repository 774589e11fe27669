#pragma once
// Byte strings written as hexadecimal pairs, "C9 00 A8 C0", so fixtures read like the wire.
#include <string>
#include <string_view>

namespace discovery_testing {

inline std::string Hex(std::string_view text) {
  std::string bytes;
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high << 4 | v);
      high = -1;
    }
  }
  return bytes;
}

}  // namespace discovery_testing
