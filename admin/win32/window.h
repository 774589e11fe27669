#pragma once
// A top-level window of the shell: a window class of its own whose procedure hands every
// message to the object, and the helpers its controls share.
#include <windows.h>

#include <string>

namespace admin::win32 {

class Window {
 public:
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }

 protected:
  Window() = default;
  // Makes the window; `className` is registered on first use with the program's icon.
  bool Create(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle, int x, int y,
              int width, int height, HWND owner);
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(hwnd_, message, wParam, lParam); }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;  // what WM_SETFONT gave; the controls made later take it
};

// The height of a combo box's window, which holds its drop-down list.
inline constexpr int kComboListHeight = 200;

// A child control of `parent`, with the parent's font.
HWND CreateControl(HWND parent, int id, const wchar_t* className, const std::wstring& text, DWORD style,
                   DWORD exStyle = 0);
void Place(HWND control, int x, int y, int width, int height);
std::wstring ControlText(HWND control);
void SetControlText(HWND control, const std::wstring& text);
// The size of a text in the control's font.
SIZE TextSize(HWND control, const std::wstring& text);
// `text` as it fits the control's client area, word-wrapped and long words broken as an edit
// control breaks them: the whole when it fits, else its longest beginning and "…".
std::wstring FittedText(HWND control, const std::wstring& text);
// The text of an item of a combo box's list.
std::wstring ComboItemText(HWND combo, int index);
// Selects and focuses one row of a list view (-1: none).
void SelectListRow(HWND list, int row);
// Outer size of a window whose client area is width x height.
SIZE OuterSize(HWND window, int width, int height);
// The desktop less the task bar.
RECT WorkArea();
// Moves `window` so that it is centred over `over` (the desktop's work area when null).
void CenterOver(HWND window, HWND over);

}  // namespace admin::win32
