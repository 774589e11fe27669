#pragma once
// A window shown modally over its owner: the owner is disabled while it runs, and the
// window ends with a result (IDOK, IDCANCEL) when Finish is called.
#include "admin/win32/window.h"

namespace admin::win32 {

class ModalWindow : public Window {
 public:
  // Shows the window, runs it through the dialog seam and hides it again; the result.
  int RunModal();
  void Finish(int result);
  bool Finished() const { return finished_; }
  int Result() const { return result_; }
  bool Running() const { return running_; }
  // A window without an owner may still keep another one disabled while it runs.
  void SetBlockedWindow(HWND window) { blocked_ = window; }

 protected:
  // Runs before the window is shown (its place).
  virtual void Showing() {}
  // Runs when the window has just been shown, before the seam takes it.
  virtual void Shown() {}
  // Runs when the window has been hidden again.
  virtual void Hidden() {}

 private:
  bool finished_ = false;
  bool running_ = false;
  int result_ = IDCANCEL;
  HWND blocked_ = nullptr;
};

}  // namespace admin::win32
