#pragma once
// The PN1 value that earlier versions of the tool wrote: the Base64 text of a header
// (version 1, key length), the key, the password as UTF-16LE scrambled with the key, and
// the checksum. Header-only: the tests that use it link the tool's cores.
#include <cstdint>
#include <string>
#include <string_view>

#include "admin/core/base64.h"
#include "admin/core/crc32.h"
#include "admin/core/scramble.h"
#include "platform/crypto.h"

namespace testing_support {

inline std::string LegacyPasswordValue(std::u16string_view password, std::string_view key) {
  std::string text;
  text.reserve(password.size() * 2);
  // The test's own clear copy goes too, so that only what the code under test leaves counts.
  const platform::crypto::WipeOnExit wipeText(text);
  for (const char16_t c : password) {
    text += static_cast<char>(c & 0xFF);
    text += static_cast<char>(c >> 8);
  }
  std::string record(1, static_cast<char>(0x10 | key.size()));
  record += std::string(key) + admin::XorScramble(text, key);
  const std::uint32_t sum = admin::Crc32Sum(record);
  for (int i = 0; i < 4; ++i) record += static_cast<char>(sum >> (8 * i) & 0xFF);
  return admin::Base64Encode(record);
}

}  // namespace testing_support
