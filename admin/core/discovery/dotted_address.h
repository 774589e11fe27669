#pragma once
// Reading a dotted IPv4 address or mask the user typed, the forgiving way the tool does.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "admin/core/discovery/datagrams.h"

namespace admin::discovery {

inline constexpr int64_t kAddressLimit = 254;  // a converter's address
inline constexpr int64_t kMaskLimit = 255;     // a subnet mask

struct DottedAddress {
  Octets parts{};
  std::string text;  // the normalised form, always four components
};

// Splits at ".", skipping every character that is neither a digit nor a dot. Missing
// components are 0, a fifth and later one is dropped, and a component above `limit`
// becomes 0 (limit at most 255). False, with the conversion error's text, when a
// component is too large even for a signed 64-bit number.
bool ParseDottedAddress(std::string_view text, int64_t limit, DottedAddress& address, std::string& error);

}  // namespace admin::discovery
