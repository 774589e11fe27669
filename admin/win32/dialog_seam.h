#pragma once
// Every modal box and window of the shell goes through here, so that one place decides how
// it runs: the system's own boxes and a real modal loop, or (in tests) a script that looks
// at what came up and answers it.
#include <windows.h>

#include <optional>
#include <string>

namespace admin::win32 {

class ModalWindow;

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::wstring title;
  std::wstring text;
  UINT type = 0;  // MB_OK | MB_ICONERROR, ...
};

struct FileOpenRequest {
  HWND owner = nullptr;
  std::wstring filter;  // description and patterns, each ended by '\0'
  DWORD flags = 0;      // OFN_...
};

class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  // The button pressed: IDOK, IDYES, IDNO, IDCANCEL.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // The chosen file's full path, or nothing when the dialog was cancelled.
  virtual std::optional<std::wstring> ChooseFile(const FileOpenRequest& request) = 0;
  // Runs a window that is shown modally until it has finished.
  virtual void RunModal(ModalWindow& window) = 0;
};

// The seam in use: the system's unless another is set.
DialogSeam& Dialogs();
// Sets another seam (null: the system's again); answers the previous one.
DialogSeam* SetDialogs(DialogSeam* seam);

// The system's modal loop for a window: messages are handled until it has finished.
void RunModalLoop(ModalWindow& window);

}  // namespace admin::win32
