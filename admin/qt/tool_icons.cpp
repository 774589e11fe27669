#include "admin/qt/tool_icons.h"

#include <QPainter>
#include <QPixmap>

namespace admin {

namespace {
template <typename Draw>
QIcon Drawn(int size, Draw draw) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter, size);
  return QIcon(pixmap);
}
}  // namespace

QIcon ApplicationIcon() {
  // A pole display: a dark face with two green rows.
  return Drawn(32, [](QPainter& p, int s) {
    p.setBrush(QColor(40, 40, 48));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 6, s - 2, s - 12, 3, 3);
    p.setBrush(QColor(0, 200, 90));
    p.drawRect(5, 10, s - 10, 4);
    p.drawRect(5, 18, s - 16, 4);
  });
}

QIcon AddIcon() {
  return Drawn(16, [](QPainter& p, int s) {
    p.setPen(QPen(QColor(0, 128, 0), 3));
    p.drawLine(s / 2, 2, s / 2, s - 2);
    p.drawLine(2, s / 2, s - 2, s / 2);
  });
}

QIcon RemoveIcon() {
  return Drawn(16, [](QPainter& p, int s) {
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.drawLine(3, 3, s - 3, s - 3);
    p.drawLine(s - 3, 3, 3, s - 3);
  });
}

QIcon SearchIcon() {
  return Drawn(16, [](QPainter& p, int) {
    p.setPen(QPen(QColor(40, 40, 120), 2));
    p.drawEllipse(2, 2, 8, 8);
    p.drawLine(9, 9, 14, 14);
  });
}

}  // namespace admin
