#pragma once
// What follows a settings password entered right on displayctl's command line.
#include <string>

#include "admin/core/password_store.h"
#include "platform/profile.h"

namespace cli {

// A legacy value is kept in the hash form from now on, as the window does; when that write
// fails the old value stays, and that is only told.
void KeepInHashForm(platform::ProfileFile& settings, const admin::StoredPassword& stored, const std::string& entered);

}  // namespace cli
