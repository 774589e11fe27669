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

// Overwrites memory that held a password or a key, in a way the compiler may not leave out.
void Wipe(void* data, std::size_t size);
// The whole storage of the string (its capacity, not only its length), then empties it.
void Wipe(std::string& text);
void Wipe(std::u16string& text);

// Wipes the string when the scope ends, whichever way it is left.
template <typename Text>
class WipeOnExit {
 public:
  explicit WipeOnExit(Text& text) : text_(text) {}
  ~WipeOnExit() { Wipe(text_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  Text& text_;
};

// Appends to a string that holds a secret: when the string must grow, the old storage is
// wiped before it is given back, so no copy is left behind in freed memory.
void AppendSecret(std::string& secret, char c);
void AppendSecret(std::u16string& secret, char16_t c);

// Test hook: called after every wipe with the region just cleared (null: none).
using WipeObserver = void (*)(const void* data, std::size_t size);
void SetWipeObserver(WipeObserver observer);

namespace detail {
// Tells the observer; called by each system's Wipe.
void Wiped(const void* data, std::size_t size);
}  // namespace detail

}  // namespace platform::crypto
