// The stored settings password (PN1): the reader of all three forms, and the legacy
// record reader. Input: one byte of mode, the rest as described below.
//  - mode even: the rest is a PN1 value as found in the file;
//  - mode odd: the rest makes a legacy record (key length, key, password), which must
//    read back as the password it holds, and must not read back once a byte is changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "admin/core/crc32.h"
#include "admin/core/base64.h"
#include "admin/core/password_store.h"
#include "admin/core/scramble.h"
#include "fuzz/fuzz_check.h"

namespace {

void ReadValue(std::string_view value) {
  const admin::StoredPassword stored = admin::ParseStoredPassword(value);
  switch (stored.kind) {
    case admin::PasswordKind::None:
      FUZZ_CHECK(!admin::PasswordMatches(stored, ""));
      break;
    case admin::PasswordKind::Legacy:
      FUZZ_CHECK(!stored.legacy.empty());
      FUZZ_CHECK(stored.legacy == admin::DecodePassword(value));
      break;
    case admin::PasswordKind::Hash: {
      const auto hash = admin::ParsePasswordHash(stored.hash);
      FUZZ_CHECK(hash.has_value());
      FUZZ_CHECK(hash->iterations >= 1 && !hash->salt.empty() && hash->key.size() == admin::kPasswordKeyBytes);
      // Derive only when it is quick; the count is the file's to choose.
      if (hash->iterations <= 64) (void)admin::PasswordMatches(stored, "password");
      break;
    }
  }
}

void LegacyRecord(FuzzedDataProvider& in) {
  const size_t keyLength = in.ConsumeIntegralInRange<size_t>(1, 15);
  const std::string key = in.ConsumeBytesAsString(keyLength);
  if (key.size() != keyLength) return;
  std::u16string password;
  const size_t units = in.ConsumeIntegralInRange<size_t>(1, 40);
  for (size_t i = 0; i < units; ++i) password += static_cast<char16_t>(in.ConsumeIntegral<uint16_t>());
  std::string plain;
  for (char16_t u : password) {
    plain += static_cast<char>(u & 0xFF);
    plain += static_cast<char>(u >> 8);
  }
  std::string record(1, static_cast<char>(0x10 | keyLength));
  record += key;
  record += admin::XorScramble(plain, key);
  const uint32_t crc = admin::Crc32Sum(record);
  for (int shift = 0; shift < 32; shift += 8) record += static_cast<char>(crc >> shift & 0xFF);
  const std::string value = admin::Base64Encode(record);

  FUZZ_CHECK(admin::DecodePassword(value) == password);
  const admin::StoredPassword stored = admin::ParseStoredPassword(value);
  FUZZ_CHECK(stored.kind == admin::PasswordKind::Legacy && stored.legacy == password);

  // One flipped bit anywhere in the record is caught by the checksum or the header.
  if (in.remaining_bytes() > 0) {
    std::string damaged = record;
    const size_t at = in.ConsumeIntegralInRange<size_t>(0, damaged.size() - 1);
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << in.ConsumeIntegralInRange<int>(0, 7)));
    FUZZ_CHECK(admin::DecodePassword(admin::Base64Encode(damaged)).empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  if (data[0] & 1) LegacyRecord(in);
  else ReadValue(in.ConsumeRemainingBytesAsString());
  return 0;
}
