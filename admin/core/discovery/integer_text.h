#pragma once
// Integer conversion of texts the user typed, with the conversion error the tool shows.
#include <cstdint>
#include <string>
#include <string_view>

namespace admin::discovery {

// Optional leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$" or "0x". False, with the conversion error's text, for anything else or a
// value the type cannot hold.
bool TextToInt64(std::string_view text, int64_t& value, std::string& error);
bool TextToInt32(std::string_view text, int32_t& value, std::string& error);

std::string ConversionErrorText(std::string_view text);

}  // namespace admin::discovery
