#include "admin/win32/password_dialog.h"

#include <algorithm>

#include "admin/core/window_texts.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kEditHeight = 21;

int TextWidth(HWND control, const std::wstring& text) { return TextSize(control, text).cx; }
}  // namespace

PasswordDialog::PasswordDialog(HFONT font) {
  // No owner and WS_EX_APPWINDOW: a taskbar button of its own, also while the main window
  // is hidden in the tray; WS_EX_TOPMOST: above every other window.
  Create(L"VorlanCDPasswordDialog", Wide(kPasswordCaption), WS_POPUP | WS_CAPTION | WS_SYSMENU,
         WS_EX_APPWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, 0, 0, 100, 100, nullptr);
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  CreateControl(Handle(), kPromptLabel, L"STATIC", Wide(kEnterPasswordPrompt), SS_LEFT);
  HWND edit = CreateControl(Handle(), kPasswordEdit, L"EDIT", L"", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                            WS_EX_CLIENTEDGE);
  SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
  CreateControl(Handle(), IDOK, L"BUTTON", Wide(kPasswordDialogTexts.okButton), WS_TABSTOP | BS_DEFPUSHBUTTON);
  CreateControl(Handle(), IDCANCEL, L"BUTTON", Wide(kPasswordDialogTexts.cancelButton), WS_TABSTOP | BS_PUSHBUTTON);
  const SIZE outer = OuterSize(Handle(), kPasswordClientWidth, kPasswordClientHeight);
  SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

void PasswordDialog::Layout() {
  HWND prompt = Control(kPromptLabel);
  // The prompt keeps the width of the longer of its two texts, so the entry does not jump.
  const int promptWidth = std::max(TextWidth(prompt, Wide(kEnterPasswordPrompt)),
                                   TextWidth(prompt, Wide(kConfirmPasswordPrompt))) + 4;
  Place(prompt, kMargin, kMargin + 3, promptWidth, kEditHeight - 4);
  const int editLeft = kMargin + promptWidth + kMargin;
  Place(Control(kPasswordEdit), editLeft, kMargin, kPasswordClientWidth - kMargin - editLeft, kEditHeight);
  const int top = kPasswordClientHeight - kMargin - kButtonHeight;
  Place(Control(IDCANCEL), kPasswordClientWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
  Place(Control(IDOK), kPasswordClientWidth - 2 * (kMargin + kButtonWidth), top, kButtonWidth, kButtonHeight);
}

void PasswordDialog::ShowPrompt(const std::string& prompt) { SetControlText(Control(kPromptLabel), Wide(prompt)); }

std::optional<std::string> PasswordDialog::AskModal() {
  HWND edit = Control(kPasswordEdit);
  SetControlText(edit, L"");
  const bool entered = RunModal() == IDOK;
  const std::string text = Utf8(ControlText(edit));
  // No password stays in the hidden dialog.
  SetControlText(edit, L"");
  if (!entered) return std::nullopt;
  return text;
}

void PasswordDialog::Showing() {
  // Centred on the desktop: it may come up while the main window is not shown at all.
  CenterOver(Handle(), nullptr);
}

void PasswordDialog::Shown() { SetFocus(Control(kPasswordEdit)); }

LRESULT PasswordDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        Finish(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_CLOSE:  // the close box counts as Cancel
      Finish(IDCANCEL);
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace admin::win32
