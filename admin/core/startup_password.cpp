#include "admin/core/startup_password.h"

namespace admin {

bool StartupPasswordCheck(const StoredPassword& stored, const std::function<std::optional<std::string>()>& ask) {
  for (int entry = 1; entry <= kPasswordEntries; ++entry) {
    const auto text = ask();
    if (!text) return false;
    if (PasswordMatches(stored, *text)) return true;
  }
  return false;
}

}  // namespace admin
