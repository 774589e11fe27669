// A stored hash value whose iteration count no one would wait for: the entry is refused at
// once instead of keeping the window busy for minutes, and the settings stay protected.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "admin/core/base64.h"
#include "admin/core/password_store.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(PasswordIterationLimit, AnOverlargeCountIsRefusedAtOnceAndStillProtects) {
  const std::string salt = admin::Base64Encode("0123456789abcdef");
  const std::string key = admin::Base64Encode(std::string(32, 'k'));
  for (const char* count : {"10000001", "2147483647"}) {
    const admin::StoredPassword stored =
        admin::ParseStoredPassword(std::string("$pbkdf2-sha256$") + count + "$" + salt + "$" + key);
    EXPECT_EQ(stored.kind, admin::PasswordKind::Hash) << count << ": an edited count must not open the window";
    const auto t0 = Clock::now();
    EXPECT_FALSE(admin::PasswordMatches(stored, "any entry")) << count;
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500)) << count;
  }
}

}  // namespace
