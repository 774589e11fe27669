#pragma once
// The current date and time in the user's short-date and long-time formats, as the system's
// locale settings give them.
#include "admin/core/local_clock.h"

namespace admin::win32 {

class SystemClock : public LocalClock {
 public:
  DateTimeTexts Now() const override;
};

}  // namespace admin::win32
