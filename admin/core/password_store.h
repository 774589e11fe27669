#pragma once
// The settings password as stored in PN1 of GLOBALP in settings.ini: no password, the
// legacy reversible record (read only), or the salted PBKDF2 hash value this tool writes.
// The password itself is never written or logged in the clear.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/settings_ini.h"
#include "platform/profile.h"

namespace admin {

inline constexpr const char* kPasswordSection = settings_ini::kGlobalSection;
inline constexpr const char* kPasswordKey = settings_ini::kPassword;
inline constexpr char kPasswordHashPrefix[] = "$pbkdf2-sha256$";
inline constexpr std::uint32_t kPasswordHashIterations = 100000;
// A stored count above this is never derived: at some four million iterations a second
// the largest count would keep the window busy for minutes per entry. Such a value still
// counts as a password set (it cannot be matched), so an edited file opens nothing.
inline constexpr std::uint32_t kPasswordMaxIterations = 10000000;
inline constexpr std::size_t kPasswordSaltBytes = 16;
inline constexpr std::size_t kPasswordKeyBytes = 32;

enum class PasswordKind { None, Legacy, Hash };

// The decoded legacy text is wiped from memory when the record goes or is overwritten.
struct StoredPassword {
  PasswordKind kind = PasswordKind::None;
  std::u16string legacy;  // the decoded text of a legacy value
  std::string hash;       // the text of a password hash value
  bool IsSet() const { return kind != PasswordKind::None; }

  StoredPassword() = default;
  StoredPassword(const StoredPassword&) = default;
  StoredPassword(StoredPassword&&) = default;
  StoredPassword& operator=(const StoredPassword& other);
  StoredPassword& operator=(StoredPassword&& other);
  ~StoredPassword();
};

// The parts of a well-formed "$pbkdf2-sha256$count$salt$key" value.
struct PasswordHash {
  std::uint32_t iterations = 0;
  std::string salt;
  std::string key;
};

// None when a part is missing or extra, the count is not a decimal number from 1 up,
// salt or key is not canonical standard Base64, the salt is empty or the key is not 32 bytes.
std::optional<PasswordHash> ParsePasswordHash(std::string_view value);

// Reads a PN1 value (bytes in the ANSI code page). Anything unreadable counts as no password.
StoredPassword ParseStoredPassword(std::string_view value);
StoredPassword ReadStoredPassword(const platform::Profile& settings);

// Whether the entered text (UTF-8) is the stored password: the exact text for a legacy
// value, the PBKDF2-HMAC-SHA-256 key compared in constant time for a hash value.
// Never true when no password is set.
bool PasswordMatches(const StoredPassword& stored, std::string_view enteredUtf8);

// A new hash value for the password (UTF-8) with a fresh random salt; none when the
// random source or the derivation fails.
std::optional<std::string> MakePasswordHash(std::string_view passwordUtf8);

// After a legacy password was entered correctly: PN1 is rewritten in the hash form, so that
// the password is no longer kept in a reversible form. The file is reread first and PN1 is
// replaced only while it still holds a legacy value of that same password; `stored` then
// becomes the new state. False, with the reason, when the file could not be read or
// written: it then keeps the old value.
bool RewriteLegacyPassword(platform::ProfileFile& settings, std::string_view enteredUtf8, StoredPassword& stored,
                           std::string& error);

// Puts a new password into the settings (not yet saved): an empty password writes PN1
// empty, any other a new hash value. Returns the new state, or none (settings untouched)
// when no hash value could be made.
std::optional<StoredPassword> SetPassword(platform::Profile& settings, std::string_view passwordUtf8);

}  // namespace admin
