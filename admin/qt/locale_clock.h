#pragma once
// Dates and times in the user's formats, as the message log shows them.
#include <QDateTime>
#include <QString>

namespace admin {

// The locale's short date, e.g. "01.02.2024".
QString ShortDateText(const QDate& date);
// The locale's long time without a time zone, e.g. "9:05:07".
QString LongTimeText(const QTime& time);
// Short date, a blank, long time: the time stamp of the log.
QString TimeStampText(const QDateTime& moment);

}  // namespace admin
