#include "admin/core/discovery/dotted_address.h"

#include "admin/core/discovery/integer_text.h"

namespace admin::discovery {

bool ParseDottedAddress(std::string_view text, int64_t limit, DottedAddress& address, std::string& error) {
  Octets parts{};
  std::string digits = "0";
  int dots = 0;
  const std::string scanned = std::string(text) + ".";
  for (const char c : scanned) {
    if (c == '.') {
      if (++dots > 4) break;
      int64_t value = 0;
      if (!TextToInt64(digits, value, error)) {
        error = ConversionErrorText(digits.substr(1));  // the digits as typed
        return false;
      }
      parts[static_cast<std::size_t>(dots - 1)] = value > limit ? 0 : static_cast<uint8_t>(value);
      digits.resize(1);  // back to "0"
    } else if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  address.parts = parts;
  address.text = DottedText(parts);
  return true;
}

}  // namespace admin::discovery
