#include "admin/core/scramble.h"

#include <cstdint>

#include "admin/core/crc32.h"
#include "admin/core/base64.h"
#include "platform/crypto.h"

namespace admin {

std::string XorScramble(std::string_view bytes, std::string_view key) {
  std::string out(bytes.size(), '\0');
  const std::size_t k = key.size();
  std::size_t keyIndex = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t n = i + 1;
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (k != 0) {
      b ^= static_cast<unsigned char>(key[keyIndex]);
      if (++keyIndex == k) keyIndex = 0;
    }
    b ^= static_cast<unsigned char>(2 * n) ^ static_cast<unsigned char>(n >> 7) ^
         static_cast<unsigned char>(n >> 15);
    out[i] = static_cast<char>(b);
  }
  return out;
}

std::u16string DecodePassword(std::string_view text) {
  // Both the record and its unscrambled part hold the password: neither stays in memory.
  std::string b = Base64Decode(text);
  const platform::crypto::WipeOnExit wipeRecord(b);
  if (b.size() <= 7) return {};
  const auto byteAt = [&b](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
  const std::size_t bodySize = b.size() - 4;
  const std::uint32_t stored =
      byteAt(bodySize) | byteAt(bodySize + 1) << 8 | byteAt(bodySize + 2) << 16 | byteAt(bodySize + 3) << 24;
  const unsigned header = static_cast<unsigned char>(b[0]);
  if ((header >> 4) != 1) return {};
  if (Crc32Sum(b.data(), bodySize) != stored) return {};
  const std::size_t keyLength = header & 0x0F;
  if (keyLength == 0) return {};
  if (b.size() < keyLength + 5) return {};
  const std::size_t dataLength = b.size() - keyLength - 5;
  if (dataLength % 2 != 0) return {};
  std::string plain = XorScramble(std::string_view(b).substr(1 + keyLength, dataLength),
                                  std::string_view(b).substr(1, keyLength));
  const platform::crypto::WipeOnExit wipePlain(plain);
  std::u16string password(dataLength / 2, u'\0');
  for (std::size_t i = 0; i < password.size(); ++i) {
    password[i] = static_cast<char16_t>(static_cast<unsigned char>(plain[2 * i]) |
                                        static_cast<unsigned char>(plain[2 * i + 1]) << 8);
  }
  return password;
}

}  // namespace admin
