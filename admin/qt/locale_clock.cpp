#include "admin/qt/locale_clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace admin {

QString ShortDateText(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

QString LongTimeText(const QTime& time) {
  // Qt's long format carries the time zone ("t"), which a wall-clock time does not show.
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
  return time.toString(format.trimmed());
}

DateTimeTexts LocaleClock::Now() const {
  const QDateTime now = QDateTime::currentDateTime();
  return {ShortDateText(now.date()).toStdString(), LongTimeText(now.time()).toStdString()};
}

}  // namespace admin
