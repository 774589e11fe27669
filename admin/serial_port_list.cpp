#include "admin/serial_port_list.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>

namespace admin {

QStringList SystemSerialPorts() {
  QStringList names;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) names << port.systemLocation();
  return SortedPortNames(names);
}

QStringList SortedPortNames(QStringList names) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(false);
  std::stable_sort(names.begin(), names.end(),
                   [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return names;
}

}  // namespace admin
