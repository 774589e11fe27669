#pragma once
// The notification-area icon: the wide-character icon data in its full size on each target
// (956 bytes on x86, 976 on x64), identifier 1, message + icon + tip, the callback message
// WM_USER + 1 and the tip "ScalesTrelmont".
#include <windows.h>

namespace admin::win32 {

inline constexpr UINT kTrayIconMessage = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;

class TrayIcon {
 public:
  TrayIcon() = default;
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // True when the shell took the icon.
  bool Add(HWND window, HICON icon);
  void Remove();
  bool Shown() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

}  // namespace admin::win32
