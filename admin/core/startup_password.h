#pragma once
// The password check when the main window is first shown: up to nine entries; a cancel
// or the ninth wrong entry ends the program. A wrong entry is not announced.
#include <functional>
#include <optional>
#include <string>

#include "admin/core/password_store.h"

namespace admin {

inline constexpr int kPasswordEntries = 9;

// `ask` shows the empty prompt and answers the entered text (UTF-8), or none on cancel.
// True as soon as an entry matches, after `matched` was given that entry (a legacy value
// is rewritten there); false when the program must end. Every entry is wiped once used.
bool StartupPasswordCheck(const StoredPassword& stored, const std::function<std::optional<std::string>()>& ask,
                          const std::function<void(const std::string& entered)>& matched = {});

}  // namespace admin
