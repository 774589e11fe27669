#pragma once
// Two small widgets the main window needs: a combo box that says when its list drops
// down, and a label that acts as a link.
#include <QComboBox>
#include <QLabel>
#include <functional>

namespace admin {

class TPortComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onDropDown;  // runs before the list is shown
  void showPopup() override {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
};

class TLinkLabel : public QLabel {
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
