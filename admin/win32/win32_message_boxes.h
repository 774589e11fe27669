#pragma once
// The models' message boxes as the system's message boxes, through the dialog seam. Their
// title is the program's name, as the window framework's standard boxes have it.
#include <windows.h>

#include "admin/core/message_boxes.h"

namespace admin::win32 {

class Win32MessageBoxes : public MessageBoxes {
 public:
  explicit Win32MessageBoxes(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;

 private:
  HWND owner_;
};

// The error box with one OK button (also before any window exists).
void ShowErrorBox(HWND owner, const std::string& text);

}  // namespace admin::win32
