#pragma once
// The models' message boxes on Qt, owned by a window and run through the modal seam.
#include <string>

#include "admin/core/message_boxes.h"

class QWidget;

namespace admin {

// The models' message boxes, owned by a window.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* owner) : owner_(owner) {}
  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;

 private:
  QWidget* owner_;
};

}  // namespace admin
