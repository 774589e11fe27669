#include "admin/core/base64.h"

#include <array>
#include <cstdint>

namespace admin {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kSkip = 0xFF;
constexpr std::uint8_t kFill = 0xFE;

constexpr std::array<std::uint8_t, 256> MakeValues() {
  std::array<std::uint8_t, 256> values{};
  for (auto& v : values) v = kSkip;
  for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  values['='] = kFill;
  return values;
}

constexpr std::array<std::uint8_t, 256> kValues = MakeValues();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                            static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[v >> 12 & 0x3F];
    out += kAlphabet[v >> 6 & 0x3F];
    out += kAlphabet[v & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[v >> 12 & 0x3F];
    out += rest == 2 ? kAlphabet[v >> 6 & 0x3F] : '=';
    out += '=';
  }
  return out;
}

void Base64Decode(std::string_view text, std::string& stream) {
  // Written through a pointer into room for the most the text can give: this runs over
  // whole firmware files.
  stream.assign(text.size() / 4 * 3, '\0');
  char* out = stream.data();
  std::uint8_t group[4];
  int filled = 0;
  for (const char ch : text) {
    const std::uint8_t v = kValues[static_cast<unsigned char>(ch)];
    if (v == kSkip) continue;
    group[filled++] = v;
    if (filled < 4) continue;
    filled = 0;
    // A fill symbol in the first two places is malformed input: it counts as 0 there,
    // and only the third and fourth places end the decoding.
    const std::uint8_t a = group[0] == kFill ? 0 : group[0];
    const std::uint8_t b = group[1] == kFill ? 0 : group[1];
    *out++ = static_cast<char>((a << 2 | b >> 4) & 0xFF);
    if (group[2] == kFill) break;
    *out++ = static_cast<char>((b << 4 | group[2] >> 2) & 0xFF);
    if (group[3] == kFill) break;
    *out++ = static_cast<char>((group[2] << 6 | group[3]) & 0xFF);
  }
  stream.resize(static_cast<std::size_t>(out - stream.data()));
}

}  // namespace admin
