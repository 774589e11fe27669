#include "admin/core/discovery/integer_text.h"

#include <limits>

namespace admin::discovery {
namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// Reads the text into a magnitude no larger than `bound`; the sign is applied by the caller.
bool Parse(std::string_view text, uint64_t bound, bool& negative, uint64_t& magnitude) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return false;
  magnitude = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return false;
    if (magnitude > (bound - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return true;
}

template <typename T>
bool TextToSigned(std::string_view text, T& value, std::string& error) {
  using Limits = std::numeric_limits<T>;
  bool negative = false;
  uint64_t magnitude = 0;
  const uint64_t bound = static_cast<uint64_t>(Limits::max()) + 1;  // reachable only when negative
  if (!Parse(text, bound, negative, magnitude) || (!negative && magnitude == bound)) {
    error = ConversionErrorText(text);
    return false;
  }
  value = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
  return true;
}

}  // namespace

std::string ConversionErrorText(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

bool TextToInt64(std::string_view text, int64_t& value, std::string& error) { return TextToSigned(text, value, error); }

bool TextToInt32(std::string_view text, int32_t& value, std::string& error) { return TextToSigned(text, value, error); }

}  // namespace admin::discovery
