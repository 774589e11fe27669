#pragma once
// A device report as a converter with the MAC 02 00 00 00 00 <macLast> sends it.
#include <cstdint>
#include <string>

#include "admin/core/discovery/datagrams.h"

namespace discovery_testing {

inline std::string Report(uint8_t macLast, admin::discovery::Octets address, admin::discovery::Octets mask,
                          uint32_t speed, uint8_t lineControl) {
  std::string r = {'\x02', '\x00', '\x00', '\x00', '\x00', static_cast<char>(macLast)};
  r += std::string(7, '\0');
  for (int i = 3; i >= 0; --i) r += static_cast<char>(address[static_cast<size_t>(i)]);
  r += std::string(7, '\0');
  for (int i = 0; i < 3; ++i) r += static_cast<char>(speed >> (8 * i) & 0xFF);
  r += static_cast<char>(lineControl);
  r += std::string(3, '\0');
  for (int i = 3; i >= 0; --i) r += static_cast<char>(mask[static_cast<size_t>(i)]);
  return r;
}

}  // namespace discovery_testing
