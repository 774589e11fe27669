#pragma once
// The cryptographic pieces the settings password needs: the system's random source,
// PBKDF2 with HMAC-SHA-256 (RFC 8018) and a comparison whose time does not depend on
// where two byte strings differ. Nothing here keeps or logs what it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::crypto {

// `count` bytes from the cryptographic random source; false when the source fails.
bool RandomBytes(std::size_t count, std::string& out);

// PBKDF2-HMAC-SHA-256 of `password` with `salt` and `iterations` (at least 1), giving
// `keyLength` bytes; false when the derivation cannot run (bad arguments included).
bool Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                      std::size_t keyLength, std::string& out);

// True when both strings are equal. Strings of the same length are compared in constant time.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace platform::crypto
