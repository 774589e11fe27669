#pragma once
// Base64 as the tool writes and reads it: standard alphabet with "=" fill when writing;
// a lenient reader that skips anything outside the alphabet and never fails.
#include <string>
#include <string_view>

namespace admin {

// Standard Base64 (RFC 4648) with "=" fill characters.
std::string Base64Encode(std::string_view bytes);

// Clears `stream`, then appends the bytes decoded from `text`. Characters outside the
// alphabet are skipped; a group with "=" in its third or fourth place ends the decoding;
// symbols of an incomplete last group are dropped.
void Base64Decode(std::string_view text, std::string& stream);

inline std::string Base64Decode(std::string_view text) {
  std::string stream;
  Base64Decode(text, stream);
  return stream;
}

}  // namespace admin
