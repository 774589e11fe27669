#pragma once
// Dates and times in the user's formats, as the message log shows them.
#include <QDateTime>
#include <QString>

#include "admin/core/local_clock.h"

namespace admin {

// The locale's short date, e.g. "01.02.2024".
QString ShortDateText(const QDate& date);
// The locale's long time without a time zone, e.g. "9:05:07".
QString LongTimeText(const QTime& time);

// The models' clock: the system's time in the system locale's formats.
class LocaleClock : public LocalClock {
 public:
  DateTimeTexts Now() const override;
};

}  // namespace admin
