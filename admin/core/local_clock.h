#pragma once
// The current date and time in the user's own formats, as the message log shows them.
// A shell asks its framework or the system for the formats; tests give fixed texts.
#include <string>

namespace admin {

struct DateTimeTexts {
  std::string shortDate;  // e.g. "01.02.2024"
  std::string longTime;   // e.g. "9:05:07"
};

class LocalClock {
 public:
  virtual ~LocalClock() = default;
  // Both texts of one moment.
  virtual DateTimeTexts Now() const = 0;
};

// Short date, a blank, long time: the time stamp of the message log.
inline std::string TimeStampText(const DateTimeTexts& now) { return now.shortDate + " " + now.longTime; }

}  // namespace admin
