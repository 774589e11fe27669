#pragma once
// A label that acts as a link: a click on it runs its action.
#include <QLabel>
#include <functional>

namespace admin {

class LinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (onClick) onClick();
  }
};

}  // namespace admin
