#include "admin/core/password_store.h"

#include <climits>
#include <vector>

#include "admin/core/base64.h"
#include "admin/core/scramble.h"
#include "platform/unicode_text.h"
#include "platform/crypto.h"

namespace admin {
namespace {

std::vector<std::string_view> SplitAtDollar(std::string_view value) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = value.find('$', start);
    parts.push_back(value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<std::uint32_t> ParseCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
    // The derivation takes a signed int count.
    if (n > INT_MAX) return std::nullopt;
  }
  if (n < 1) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Strict reading: only text that the encoder itself would produce for the decoded bytes.
std::optional<std::string> DecodeCanonicalBase64(std::string_view text) {
  std::string bytes = Base64Decode(text);
  if (Base64Encode(bytes) != text) return std::nullopt;
  return bytes;
}

std::string DerivePasswordKey(std::string_view passwordUtf8, const PasswordHash& params, bool& ok) {
  std::string key;
  ok = platform::crypto::Pbkdf2HmacSha256(passwordUtf8, params.salt, params.iterations, kPasswordKeyBytes, key);
  return key;
}

}  // namespace

StoredPassword& StoredPassword::operator=(const StoredPassword& other) {
  if (this != &other) {
    platform::crypto::Wipe(legacy);
    kind = other.kind;
    legacy = other.legacy;
    hash = other.hash;
  }
  return *this;
}

StoredPassword& StoredPassword::operator=(StoredPassword&& other) {
  if (this != &other) {
    platform::crypto::Wipe(legacy);
    kind = other.kind;
    legacy = std::move(other.legacy);
    hash = std::move(other.hash);
  }
  return *this;
}

StoredPassword::~StoredPassword() { platform::crypto::Wipe(legacy); }

std::optional<PasswordHash> ParsePasswordHash(std::string_view value) {
  const auto parts = SplitAtDollar(value);
  if (parts.size() != 5 || !parts[0].empty() || parts[1] != "pbkdf2-sha256") return std::nullopt;
  PasswordHash hash;
  const auto count = ParseCount(parts[2]);
  auto salt = DecodeCanonicalBase64(parts[3]);
  auto key = DecodeCanonicalBase64(parts[4]);
  if (!count || !salt || salt->empty() || !key || key->size() != kPasswordKeyBytes) return std::nullopt;
  hash.iterations = *count;
  hash.salt = std::move(*salt);
  hash.key = std::move(*key);
  return hash;
}

StoredPassword ParseStoredPassword(std::string_view value) {
  StoredPassword stored;
  if (value.empty()) return stored;
  if (value.substr(0, sizeof kPasswordHashPrefix - 1) == kPasswordHashPrefix) {
    if (ParsePasswordHash(value)) {
      stored.kind = PasswordKind::Hash;
      stored.hash = std::string(value);
    }
    return stored;
  }
  stored.legacy = DecodePassword(value);
  if (!stored.legacy.empty()) stored.kind = PasswordKind::Legacy;
  return stored;
}

StoredPassword ReadStoredPassword(const platform::Profile& settings) {
  return ParseStoredPassword(settings.Get(kPasswordSection, kPasswordKey).value_or(std::string()));
}

bool PasswordMatches(const StoredPassword& stored, std::string_view enteredUtf8) {
  switch (stored.kind) {
    case PasswordKind::None:
      return false;
    case PasswordKind::Legacy: {
      std::u16string entered = platform::unicode::Utf8ToUtf16(enteredUtf8);
      const platform::crypto::WipeOnExit wipeEntered(entered);
      return platform::crypto::ConstantTimeEqual(
          std::string_view(reinterpret_cast<const char*>(entered.data()), entered.size() * 2),
          std::string_view(reinterpret_cast<const char*>(stored.legacy.data()), stored.legacy.size() * 2));
    }
    case PasswordKind::Hash: {
      const auto params = ParsePasswordHash(stored.hash);
      if (!params || params->iterations > kPasswordMaxIterations) return false;
      bool ok = false;
      std::string key = DerivePasswordKey(enteredUtf8, *params, ok);
      const platform::crypto::WipeOnExit wipeKey(key);
      return ok && platform::crypto::ConstantTimeEqual(key, params->key);
    }
  }
  return false;
}

std::optional<std::string> MakePasswordHash(std::string_view passwordUtf8) {
  PasswordHash params;
  params.iterations = kPasswordHashIterations;
  if (!platform::crypto::RandomBytes(kPasswordSaltBytes, params.salt)) return std::nullopt;
  bool ok = false;
  std::string key = DerivePasswordKey(passwordUtf8, params, ok);
  const platform::crypto::WipeOnExit wipeKey(key);
  if (!ok) return std::nullopt;
  return std::string(kPasswordHashPrefix) + std::to_string(params.iterations) + "$" + Base64Encode(params.salt) +
         "$" + Base64Encode(key);
}

std::optional<StoredPassword> SetPassword(platform::Profile& settings, std::string_view passwordUtf8) {
  StoredPassword stored;
  if (!passwordUtf8.empty()) {
    auto value = MakePasswordHash(passwordUtf8);
    if (!value) return std::nullopt;
    stored.kind = PasswordKind::Hash;
    stored.hash = std::move(*value);
  }
  settings.Set(kPasswordSection, kPasswordKey, stored.hash);
  return stored;
}

bool RewriteLegacyPassword(platform::ProfileFile& settings, std::string_view enteredUtf8, StoredPassword& stored,
                           std::string& error) {
  if (!settings.Reload(error)) return false;
  // Changed by someone else meanwhile: theirs stays.
  const StoredPassword current = ReadStoredPassword(settings.Content());
  if (current.kind != PasswordKind::Legacy || !PasswordMatches(current, enteredUtf8)) return true;
  auto rewritten = SetPassword(settings.Content(), enteredUtf8);
  if (!rewritten) {
    error = "no random salt could be made";
    return false;
  }
  if (!settings.Save(error)) return false;
  stored = std::move(*rewritten);
  return true;
}

}  // namespace admin
