#pragma once
// The serial port field: an editable combo box that says when its list is about to drop
// down, so that the list can be filled with the ports the system knows at that moment.
#include <QComboBox>
#include <functional>

namespace admin {

class PortComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onDropDown;  // runs before the list is shown
  void showPopup() override {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
};

}  // namespace admin
