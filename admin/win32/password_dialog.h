#pragma once
// The password dialog: a window of its own with its own taskbar button, always on top, a
// client area of 370 x 83 centred on the desktop, the prompt, the entry that shows every
// character as "*", "ОК" (Enter) and "Отмена" (Esc, and the close box).
#include "admin/core/password_dialog_model.h"
#include "admin/win32/fonts.h"
#include "admin/win32/modal_window.h"

namespace admin::win32 {

class PasswordDialog : public ModalWindow, public PasswordDialogView {
 public:
  // Made once at program start, hidden until it is asked for.
  explicit PasswordDialog(HFONT font);

  void ShowPrompt(const std::string& prompt) override;
  std::optional<std::string> AskModal() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Showing() override;
  void Shown() override;

 private:
  void Layout();
};

}  // namespace admin::win32
