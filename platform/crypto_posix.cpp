#include "platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace platform::crypto {

bool RandomBytes(std::size_t count, std::string& out) {
  if (count > INT_MAX) return false;
  out.assign(count, '\0');
  if (count == 0) return true;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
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
  out.assign(keyLength, '\0');
  // OpenSSL wants non-null pointers even for empty inputs.
  static const char kEmpty = 0;
  const char* pass = password.empty() ? &kEmpty : password.data();
  const unsigned char* saltBytes =
      reinterpret_cast<const unsigned char*>(salt.empty() ? &kEmpty : salt.data());
  if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), saltBytes, static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(keyLength),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    Wipe(out);
    return false;
  }
  return true;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void Wipe(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  OPENSSL_cleanse(data, size);
  detail::Wiped(data, size);
}

}  // namespace platform::crypto
