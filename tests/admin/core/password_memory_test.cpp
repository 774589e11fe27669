// Passwords and derived keys do not stay in our memory once used: every buffer that held
// one is wiped (the wipe hook shows each region cleared), and afterwards no copy of the
// password is left anywhere on the heap.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "admin/core/password_store.h"
#include "platform/crypto.h"
#include "platform/unicode_text.h"
#include "tests/support/legacy_password.h"

namespace {

// Every region the hook reported, and whether each was all zeros when reported.
struct WipeLog {
  static inline std::vector<std::size_t> sizes;
  static inline bool allCleared = true;
  static void Observe(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) allCleared = allCleared && bytes[i] == 0;
    sizes.push_back(size);
  }
  static std::size_t Largest() {
    std::size_t largest = 0;
    for (const std::size_t s : sizes) largest = s > largest ? s : largest;
    return largest;
  }
};

class WipeHook : public ::testing::Test {
 protected:
  void SetUp() override {
    WipeLog::sizes.clear();
    WipeLog::allCleared = true;
    platform::crypto::SetWipeObserver(&WipeLog::Observe);
  }
  void TearDown() override { platform::crypto::SetWipeObserver(nullptr); }
};

// A long password, so that every copy of it lies on the heap, past the bytes that the
// allocator itself writes into a freed block.
constexpr char kPassword[] = "Пароль-для-проверки-стирания-из-памяти-2024";

std::string LegacyValue(std::u16string_view password) {
  return testing_support::LegacyPasswordValue(password, "\x21\x42\x63\x04");
}

}  // namespace

TEST_F(WipeHook, AWipedStringIsClearedOverItsWholeStorage) {
  std::string secret(100, 'x');
  secret.resize(10);  // the other 90 bytes still hold the text
  platform::crypto::Wipe(secret);
  ASSERT_EQ(WipeLog::sizes.size(), 1u);
  EXPECT_GE(WipeLog::sizes[0], 100u);
  EXPECT_TRUE(WipeLog::allCleared);
  EXPECT_TRUE(secret.empty());
}

TEST_F(WipeHook, ASecretThatGrowsWipesTheStorageItLeaves) {
  std::string secret;
  for (char c : std::string(200, 's')) platform::crypto::AppendSecret(secret, c);
  EXPECT_EQ(secret, std::string(200, 's'));
  EXPECT_GE(WipeLog::sizes.size(), 2u) << "each smaller storage was wiped when left";
  EXPECT_TRUE(WipeLog::allCleared);
}

TEST_F(WipeHook, MatchingAndMakingPasswordsWipeTheirTextsAndKeys) {
  const std::size_t utf16Bytes = platform::unicode::Utf8ToUtf16(kPassword).size() * 2;
  struct Case {
    const char* name;
    std::function<void()> run;
    std::size_t atLeast;  // the largest buffer wiped holds the password or the key
  } cases[] = {
      {"ReadALegacyValue",
       [] { (void)admin::ParseStoredPassword(LegacyValue(platform::unicode::Utf8ToUtf16(kPassword))); }, utf16Bytes},
      {"MatchALegacyValue",
       [] {
         const auto stored = admin::ParseStoredPassword(LegacyValue(platform::unicode::Utf8ToUtf16(kPassword)));
         EXPECT_TRUE(admin::PasswordMatches(stored, kPassword));
       },
       utf16Bytes},
      {"MakeAHashValue", [] { EXPECT_TRUE(admin::MakePasswordHash(kPassword)); }, admin::kPasswordKeyBytes},
      {"MatchAHashValue",
       [] {
         const auto stored = admin::ParseStoredPassword(*admin::MakePasswordHash(kPassword));
         WipeLog::sizes.clear();
         EXPECT_TRUE(admin::PasswordMatches(stored, kPassword));
       },
       admin::kPasswordKeyBytes},
  };
  for (const Case& c : cases) {
    WipeLog::sizes.clear();
    c.run();
    EXPECT_GE(WipeLog::Largest(), c.atLeast) << c.name;
    EXPECT_TRUE(WipeLog::allCleared) << c.name;
  }
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Whether the bytes occur in any heap region of the process (the main heap and the
// anonymous mappings that large blocks and other arenas use).
bool OnTheHeap(const void* needle, std::size_t length) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, name;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields, name);
    name.erase(0, name.find_first_not_of(' '));
    if (perms.substr(0, 2) != "rw" || (!name.empty() && name != "[heap]")) continue;
    const std::size_t dash = range.find('-');
    const auto begin = static_cast<std::uintptr_t>(std::stoull(range.substr(0, dash), nullptr, 16));
    const auto end = static_cast<std::uintptr_t>(std::stoull(range.substr(dash + 1), nullptr, 16));
    if (memmem(reinterpret_cast<const void*>(begin), end - begin, needle, length) != nullptr) return true;
  }
  return false;
}

}  // namespace

TEST(PasswordMemory, NoCopyOfThePasswordStaysOnTheHeap) {
  // Looked for as UTF-16, the form that the legacy record and the comparison use; the
  // needle is a part from the middle, built on the stack.
  char16_t needle[16];
  std::u16string whole = platform::unicode::Utf8ToUtf16(kPassword);
  std::memcpy(needle, whole.data() + 12, sizeof needle);
  {
    const std::string value = LegacyValue(whole);
    const auto stored = admin::ParseStoredPassword(value);
    ASSERT_EQ(stored.kind, admin::PasswordKind::Legacy);
    EXPECT_TRUE(OnTheHeap(needle, sizeof needle)) << "the live record holds it: the search finds what is there";
    EXPECT_TRUE(admin::PasswordMatches(stored, kPassword));
    EXPECT_FALSE(admin::PasswordMatches(stored, "wrong"));
  }
  platform::crypto::Wipe(whole);
  EXPECT_FALSE(OnTheHeap(needle, sizeof needle)) << "a copy of the password stayed in freed memory";
}
#endif
