#include "platform/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>

namespace platform::crypto {

bool RandomBytes(std::size_t count, std::string& out) {
  if (count > ULONG_MAX) return false;
  out.assign(count, '\0');
  if (count == 0) return true;
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(count),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    out.clear();
    return false;
  }
  return true;
}

bool Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                      std::size_t keyLength, std::string& out) {
  if (iterations < 1 || iterations > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX ||
      keyLength < 1 || keyLength > INT_MAX) {
    return false;
  }
  BCRYPT_ALG_HANDLE hmac = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return false;
  }
  out.assign(keyLength, '\0');
  // CNG wants non-null pointers even for empty inputs.
  static UCHAR empty = 0;
  PUCHAR pass = password.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
  PUCHAR saltBytes = salt.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data()));
  const NTSTATUS status =
      BCryptDeriveKeyPBKDF2(hmac, pass, static_cast<ULONG>(password.size()), saltBytes, static_cast<ULONG>(salt.size()),
                            iterations, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(keyLength), 0);
  BCryptCloseAlgorithmProvider(hmac, 0);
  if (!BCRYPT_SUCCESS(status)) {
    Wipe(out);
    return false;
  }
  return true;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Every byte is looked at whatever the earlier ones were.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

void Wipe(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  SecureZeroMemory(data, size);
  detail::Wiped(data, size);
}

}  // namespace platform::crypto
