#include "admin/win32/dialog_seam.h"

#include <commdlg.h>

#include <vector>

#include "admin/win32/message_loop.h"
#include "admin/win32/modal_window.h"

namespace admin::win32 {

namespace {

class SystemDialogs : public DialogSeam {
 public:
  int ShowMessageBox(const MessageBoxRequest& request) override {
    return MessageBoxW(request.owner, request.text.c_str(), request.title.c_str(), request.type);
  }

  std::optional<std::wstring> ChooseFile(const FileOpenRequest& request) override {
    // A path of any length the dialog hands over.
    std::vector<wchar_t> path(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = request.filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.Flags = request.flags;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return std::wstring(path.data());
  }

  void RunModal(ModalWindow& window) override { RunModalLoop(window); }
};

SystemDialogs& System() {
  static SystemDialogs seam;
  return seam;
}

DialogSeam*& Current() {
  static DialogSeam* seam = nullptr;
  return seam;
}

}  // namespace

DialogSeam& Dialogs() { return Current() ? *Current() : System(); }

DialogSeam* SetDialogs(DialogSeam* seam) {
  DialogSeam* previous = Current();
  Current() = seam;
  return previous;
}

void RunModalLoop(ModalWindow& window) {
  while (!window.Finished()) {
    if (!HandleNextMessage()) break;  // the program ends
  }
}

int ModalWindow::RunModal() {
  finished_ = false;
  result_ = IDCANCEL;
  running_ = true;
  HWND owner = GetWindow(Handle(), GW_OWNER);
  if (owner == nullptr) owner = blocked_;
  const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  Showing();
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  Shown();
  Dialogs().RunModal(*this);
  // The owner comes back before the window goes, so that the activation returns to it.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  ShowWindow(Handle(), SW_HIDE);
  running_ = false;
  Hidden();
  return result_;
}

void ModalWindow::Finish(int result) {
  result_ = result;
  finished_ = true;
}

}  // namespace admin::win32
