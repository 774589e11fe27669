#include "admin/win32/tray_icon.h"

#include <shellapi.h>

#include <cwchar>

#include "admin/core/window_texts.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

static_assert(sizeof(NOTIFYICONDATAW) == (sizeof(void*) == 4 ? 956 : 976),
              "the icon data goes to the shell in its full size");

bool TrayIcon::Add(HWND window, HICON icon) {
  Remove();
  NOTIFYICONDATAW data{};  // the rest of the tip buffer zero
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayIconMessage;
  data.hIcon = icon;
  wcscpy(data.szTip, Wide(kMainWindowTexts.trayTip).c_str());
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
  window_ = window;
  return true;
}

void TrayIcon::Remove() {
  if (window_ == nullptr) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);
  window_ = nullptr;
}

}  // namespace admin::win32
