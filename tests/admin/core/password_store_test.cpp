// The stored forms of the settings password: reading PN1, the legacy record, matching,
// and making new hash values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "admin/core/crc32.h"
#include "admin/core/base64.h"
#include "admin/core/password_store.h"
#include "admin/core/scramble.h"
#include "platform/crypto.h"
#include "platform/profile.h"

namespace admin {
namespace {

using namespace std::string_literals;

std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

void AppendLe32(std::string& bytes, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i) & 0xFF);
}

// A legacy record as the old tool wrote it: header, key, scrambled UTF-16LE text, checksum.
std::string LegacyRecord(std::u16string_view password, std::string_view key, unsigned version = 1) {
  std::string record(1, static_cast<char>(version << 4 | key.size()));
  record += key;
  record += XorScramble(Utf16Le(password), key);
  AppendLe32(record, Crc32Sum(record));
  return record;
}

std::string LegacyValue(std::u16string_view password, std::string_view key) {
  return Base64Encode(LegacyRecord(password, key));
}

std::string HashValue(std::string_view count, std::string_view salt, std::string_view key) {
  return "$pbkdf2-sha256$"s + std::string(count) + "$" + Base64Encode(salt) + "$" + Base64Encode(key);
}

// RFC 7914, section 11.
TEST(Pbkdf2HmacSha256, PublishedVectors) {
  const struct {
    std::string password, salt;
    std::uint32_t count;
    std::string key;
  } cases[] = {
      {"passwd", "salt", 1,
       FromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
               "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783")},
      {"Password", "NaCl", 80000,
       FromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
               "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d")},
  };
  for (const auto& c : cases) {
    std::string key;
    ASSERT_TRUE(platform::crypto::Pbkdf2HmacSha256(c.password, c.salt, c.count, 64, key));
    EXPECT_EQ(key, c.key) << c.password;
  }
  std::string key;
  EXPECT_FALSE(platform::crypto::Pbkdf2HmacSha256("x", "salt", 0, 32, key));
}

TEST(DecodePassword, ReadsLegacyRecords) {
  const struct {
    std::u16string password;
    std::string key;
  } cases[] = {
      {u"secret", "\x01\x02"s},
      {u"Пароль 1С", "\x7F\x80\x00\xFF\x10\x20\x30\x40\x50\x60\x70\x80\x90"s},  // 13-byte key
      {u"a", std::string(15, '\xAA')},                                          // the longest key
      {u"\U0001F511 key", "k"},                                                 // a surrogate pair
  };
  for (const auto& c : cases) EXPECT_EQ(DecodePassword(LegacyValue(c.password, c.key)), c.password);
}

TEST(DecodePassword, UnreadableRecordsGiveNothing) {
  std::string badChecksum = LegacyValue(u"secret", "\x05\x06");
  badChecksum[3] = badChecksum[3] == 'A' ? 'B' : 'A';  // one character of the text changed

  std::string zeroKey = "\x10"s + XorScramble(Utf16Le(u"ab"), "\0"s);
  AppendLe32(zeroKey, Crc32Sum(zeroKey));

  std::string oddData = "\x11K"s + "abc";
  AppendLe32(oddData, Crc32Sum(oddData));

  std::string keyLongerThanRecord = "\x1F" "abcd"s;  // K = 15, only 4 bytes follow
  AppendLe32(keyLongerThanRecord, Crc32Sum(keyLongerThanRecord));

  std::string sevenBytes = "\x11" "ab"s;
  AppendLe32(sevenBytes, Crc32Sum(sevenBytes));

  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not Base64", "!!!!"},
      {"seven bytes", Base64Encode(sevenBytes)},
      {"version 2", Base64Encode(LegacyRecord(u"secret", "\x05\x06", 2))},
      {"version 0", Base64Encode(LegacyRecord(u"secret", "\x05\x06", 0))},
      {"checksum", badChecksum},
      {"key length 0", Base64Encode(zeroKey)},
      {"odd data length", Base64Encode(oddData)},
      {"key longer than the record", Base64Encode(keyLongerThanRecord)},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodePassword(c.text), u"") << c.what;
}

TEST(StoredPassword, FormsOfTheValue) {
  const std::string salt = "0123456789abcdef";
  const std::string key(32, 'k');
  EXPECT_EQ(ParseStoredPassword("").kind, PasswordKind::None);

  const StoredPassword hash = ParseStoredPassword(HashValue("100000", salt, key));
  EXPECT_EQ(hash.kind, PasswordKind::Hash);
  EXPECT_EQ(hash.hash, HashValue("100000", salt, key));

  const StoredPassword legacy = ParseStoredPassword(LegacyValue(u"старый", "\x21\x42\x63"));
  EXPECT_EQ(legacy.kind, PasswordKind::Legacy);
  EXPECT_EQ(legacy.legacy, u"старый");

  // An unreadable legacy text is no password.
  EXPECT_EQ(ParseStoredPassword("plain text").kind, PasswordKind::None);
}

TEST(StoredPassword, MalformedHashValuesAreNoPassword) {
  const std::string salt = Base64Encode("0123456789abcdef");
  const std::string key = Base64Encode(std::string(32, 'k'));
  const struct {
    const char* what;
    std::string value;
  } cases[] = {
      {"missing key", "$pbkdf2-sha256$100000$" + salt},
      {"missing key, trailing $", "$pbkdf2-sha256$100000$" + salt + "$"},
      {"missing salt", "$pbkdf2-sha256$100000$$" + key},
      {"missing count", "$pbkdf2-sha256$$" + salt + "$" + key},
      {"extra part", "$pbkdf2-sha256$100000$" + salt + "$" + key + "$x"},
      {"count 0", "$pbkdf2-sha256$0$" + salt + "$" + key},
      {"count 000", "$pbkdf2-sha256$000$" + salt + "$" + key},
      {"negative count", "$pbkdf2-sha256$-5$" + salt + "$" + key},
      {"count with sign", "$pbkdf2-sha256$+5$" + salt + "$" + key},
      {"count not a number", "$pbkdf2-sha256$1e5$" + salt + "$" + key},
      {"count beyond int", "$pbkdf2-sha256$2147483648$" + salt + "$" + key},
      {"count far beyond", "$pbkdf2-sha256$99999999999999999999999$" + salt + "$" + key},
      {"salt not Base64", "$pbkdf2-sha256$100000$!!!!$" + key},
      {"salt without fill", "$pbkdf2-sha256$100000$MDEyMzQ1Njc4OWFiY2RlZg$" + key},
      {"salt with a blank", "$pbkdf2-sha256$100000$ " + salt + "$" + key},
      {"key not Base64", "$pbkdf2-sha256$100000$" + salt + "$****"},
      {"key of 31 bytes", "$pbkdf2-sha256$100000$" + salt + "$" + Base64Encode(std::string(31, 'k'))},
      {"key of 33 bytes", "$pbkdf2-sha256$100000$" + salt + "$" + Base64Encode(std::string(33, 'k'))},
      {"key with stray bits", "$pbkdf2-sha256$100000$" + salt + "$" + key.substr(0, key.size() - 2) + "l="},
      {"only the prefix", "$pbkdf2-sha256$"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParsePasswordHash(c.value)) << c.what;
    EXPECT_EQ(ParseStoredPassword(c.value).kind, PasswordKind::None) << c.what;
  }
  EXPECT_TRUE(ParsePasswordHash("$pbkdf2-sha256$1$" + salt + "$" + key));
}

TEST(PasswordMatches, KnownHashValue) {
  // The first 32 bytes of the RFC 7914 vector for "passwd", salt "salt", one iteration.
  const std::string value =
      HashValue("1", "salt", FromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
  const StoredPassword stored = ParseStoredPassword(value);
  ASSERT_EQ(stored.kind, PasswordKind::Hash);
  EXPECT_TRUE(PasswordMatches(stored, "passwd"));
  for (const char* wrong : {"Passwd", "passwd ", "passw", "", "passwdpasswd"}) {
    EXPECT_FALSE(PasswordMatches(stored, wrong)) << wrong;
  }
}

TEST(PasswordMatches, HashIsTakenOverUtf8) {
  const std::string salt = "0123456789abcdef";
  std::string overUtf8, overCp1251;
  ASSERT_TRUE(platform::crypto::Pbkdf2HmacSha256("пароль", salt, 3, 32, overUtf8));
  ASSERT_TRUE(platform::crypto::Pbkdf2HmacSha256("\xEF\xE0\xF0\xEE\xEB\xFC", salt, 3, 32, overCp1251));
  EXPECT_TRUE(PasswordMatches(ParseStoredPassword(HashValue("3", salt, overUtf8)), "пароль"));
  EXPECT_FALSE(PasswordMatches(ParseStoredPassword(HashValue("3", salt, overCp1251)), "пароль"));
}

TEST(PasswordMatches, LegacyTextMustBeExact) {
  const StoredPassword stored = ParseStoredPassword(LegacyValue(u"Пароль", "\x33\x44\x55\x66"));
  ASSERT_EQ(stored.kind, PasswordKind::Legacy);
  EXPECT_TRUE(PasswordMatches(stored, "Пароль"));
  for (const char* wrong : {"пароль", "Пароль ", "Парол", "", "Password"}) {
    EXPECT_FALSE(PasswordMatches(stored, wrong)) << wrong;
  }
}

TEST(PasswordMatches, NothingMatchesNoPassword) {
  EXPECT_FALSE(PasswordMatches(StoredPassword{}, ""));
  EXPECT_FALSE(PasswordMatches(StoredPassword{}, "anything"));
}

TEST(MakePasswordHash, FreshSaltAndTheWrittenForm) {
  const auto first = MakePasswordHash("Секрет-1");
  const auto second = MakePasswordHash("Секрет-1");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);  // a fresh salt each time
  for (const std::string& value : {*first, *second}) {
    const auto parsed = ParsePasswordHash(value);
    ASSERT_TRUE(parsed) << value;
    EXPECT_EQ(value.rfind("$pbkdf2-sha256$100000$", 0), 0u) << value;
    EXPECT_EQ(parsed->iterations, 100000u);
    EXPECT_EQ(parsed->salt.size(), 16u);
    EXPECT_EQ(parsed->key.size(), 32u);
    const StoredPassword stored = ParseStoredPassword(value);
    EXPECT_TRUE(PasswordMatches(stored, "Секрет-1"));
    EXPECT_FALSE(PasswordMatches(stored, "секрет-1"));
  }
}

TEST(SetPassword, WritesTheHashFormAndKeepsTheRest) {
  const std::string before = "[GLOBALP]\r\nActivSeen=1\r\nPN1=old\r\n[VORLANCD0]\r\nfNum=5\r\n";
  platform::Profile settings = platform::Profile::Parse(before);
  const auto stored = SetPassword(settings, "топ-секрет");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->kind, PasswordKind::Hash);
  EXPECT_EQ(settings.Get("GLOBALP", "PN1"), stored->hash);
  EXPECT_EQ(settings.Get("GLOBALP", "ActivSeen"), "1");
  EXPECT_EQ(settings.Get("VORLANCD0", "fNum"), "5");
  // Never in the clear, in any encoding the file could hold it.
  EXPECT_EQ(settings.Bytes().find("топ-секрет"), std::string::npos);
  EXPECT_EQ(settings.Bytes().find("\xF2\xEE\xEF-\xF1\xE5\xEA\xF0\xE5\xF2"), std::string::npos);

  const StoredPassword reread = ReadStoredPassword(platform::Profile::Parse(settings.Bytes()));
  EXPECT_EQ(reread.kind, PasswordKind::Hash);
  EXPECT_TRUE(PasswordMatches(reread, "топ-секрет"));
}

TEST(SetPassword, EmptyEntryWritesPn1Empty) {
  platform::Profile settings = platform::Profile::Parse("[GLOBALP]\r\nPN1=" + LegacyValue(u"x", "k") + "\r\n");
  ASSERT_TRUE(ReadStoredPassword(settings).IsSet());
  const auto stored = SetPassword(settings, "");
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->IsSet());
  EXPECT_EQ(settings.Get("GLOBALP", "PN1"), "");
  EXPECT_FALSE(ReadStoredPassword(settings).IsSet());
}

TEST(ReadStoredPassword, MissingKeyOrSectionIsNoPassword) {
  EXPECT_FALSE(ReadStoredPassword(platform::Profile::Parse("")).IsSet());
  EXPECT_FALSE(ReadStoredPassword(platform::Profile::Parse("[GLOBALP]\r\nSONTOP=1\r\n")).IsSet());
  EXPECT_FALSE(ReadStoredPassword(platform::Profile::Parse("[GLOBALP]\r\nPN1=\r\n")).IsSet());
}

}  // namespace
}  // namespace admin
