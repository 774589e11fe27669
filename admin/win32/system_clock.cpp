#include "admin/win32/system_clock.h"

#include <windows.h>

#include "admin/win32/wide_text.h"

namespace admin::win32 {

DateTimeTexts SystemClock::Now() const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128);
  // No flags: the user's time format, the long one.
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128);
  return {Utf8(date), Utf8(time)};
}

}  // namespace admin::win32
