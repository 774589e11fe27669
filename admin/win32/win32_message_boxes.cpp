#include "admin/win32/win32_message_boxes.h"

#include "admin/core/window_texts.h"
#include "admin/win32/dialog_seam.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {
int Box(HWND owner, const std::wstring& title, const std::string& text, UINT type) {
  return Dialogs().ShowMessageBox({owner, title, Wide(text), type});
}
}  // namespace

void ShowErrorBox(HWND owner, const std::string& text) { Box(owner, Wide(kProgramName), text, MB_OK | MB_ICONERROR); }

void Win32MessageBoxes::ShowError(const std::string& text) { ShowErrorBox(owner_, text); }

void Win32MessageBoxes::ShowInformation(const std::string& text) {
  Box(owner_, Wide(kProgramName), text, MB_OK | MB_ICONINFORMATION);
}

MessageBoxes::Answer Win32MessageBoxes::AskYesNoCancel(const std::string& text) {
  // The text is also the title.
  switch (Box(owner_, Wide(text), text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    default: return Answer::Cancel;
  }
}

}  // namespace admin::win32
