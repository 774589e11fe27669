#pragma once
// Small helpers the windows share when they build their widgets.
#include <QString>
#include <QStringList>
#include <cstddef>

namespace admin {

// The widget with its object name: tests and the shells find controls by it.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The items of a list of the models' texts (UTF-8).
template <std::size_t N>
QStringList Items(const char* const (&texts)[N]) {
  QStringList items;
  for (const char* text : texts) items << QString::fromUtf8(text);
  return items;
}

}  // namespace admin
