#include "admin/core/startup_password.h"

#include "platform/crypto.h"

namespace admin {

bool StartupPasswordCheck(const StoredPassword& stored, const std::function<std::optional<std::string>()>& ask,
                          const std::function<void(const std::string& entered)>& matched) {
  for (int entry = 1; entry <= kPasswordEntries; ++entry) {
    auto text = ask();
    if (!text) return false;
    const platform::crypto::WipeOnExit wipeText(*text);
    if (PasswordMatches(stored, *text)) {
      if (matched) matched(*text);
      return true;
    }
  }
  return false;
}

}  // namespace admin
