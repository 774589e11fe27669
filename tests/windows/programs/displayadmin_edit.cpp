// Edits the displays in a running DisplayAdmin.exe as a technician would, from outside its
// process: waits for its main window, adds a display, gives it the number NUMBER and presses
// "Сохранить"; then closes the window. Exit status 0 when the save was pressed, 1 when no main
// window came within 30 seconds.
//
//   displayadmin-edit.exe NUMBER
#include <windows.h>

#include <string>

#include "admin/win32/control_ids.h"

namespace {

using namespace admin::win32;

BOOL CALLBACK FindMainWindow(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && GetDlgItem(window, kSaveButton) != nullptr && GetDlgItem(window, kNumberEdit) != nullptr) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void Click(HWND window, int id) {
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HWND main = nullptr;
  for (int tries = 0; main == nullptr && tries < 150; ++tries) {
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&main));
    if (main == nullptr) Sleep(200);
  }
  if (main == nullptr) return 1;
  Click(main, kAddDisplayButton);
  SendMessageW(GetDlgItem(main, kNumberEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[1]));
  Click(main, kSaveButton);
  PostMessageW(main, WM_CLOSE, 0, 0);
  return 0;
}
