// The shell's windows at the size of the screen they run on (the Linux side runs these on
// screens of 1024 x 768 and 800 x 600): every text of a label, a button, a check box or a
// group frame fits its control, measured in the control's own font; every control lies
// inside its window, the main window inside the work area, the message log shows more than
// a few lines, and a resize leaves nothing stale on the screen.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <sstream>

#include "admin/core/password_store.h"
#include "admin/core/tool_config.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/converter_search_window.h"
#include "admin/win32/firmware_window.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/tray_icon.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

std::string Describe(HWND control) {
  std::ostringstream out;
  out << "control " << GetDlgCtrlID(control) << " \"" << Utf8(ControlText(control)) << "\"";
  return out.str();
}

std::wstring ClassOf(HWND control) {
  wchar_t name[64] = {};
  GetClassNameW(control, name, 64);
  std::wstring lower(name);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
  return lower;
}

// The rectangle the text needs with `format`, at most `width` wide where it may wrap.
RECT Needed(HWND control, const std::wstring& text, UINT format, int width) {
  HDC dc = GetDC(control);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r;
}

// What of `control`'s text does not fit its client area; empty when it fits or has no text.
std::string Misfit(HWND control) {
  const std::wstring text = ControlText(control);
  if (text.empty()) return {};
  const std::wstring kind = ClassOf(control);
  const LONG style = static_cast<LONG>(GetWindowLongPtrW(control, GWL_STYLE));
  RECT client{};
  GetClientRect(control, &client);
  int width = client.right;  // the room for the text itself
  int height = client.bottom;
  UINT format = DT_EXPANDTABS;
  if (kind == L"static") {
    const LONG type = style & SS_TYPEMASK;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE || (style & SS_CENTERIMAGE)) {
      format |= DT_SINGLELINE;
    } else if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
      format |= DT_WORDBREAK | ((style & SS_EDITCONTROL) ? DT_EDITCONTROL : 0);
    } else {
      return {};  // a frame, a picture
    }
  } else if (kind == L"button") {
    const LONG type = style & BS_TYPEMASK;
    if (style & (BS_ICON | BS_BITMAP)) return {};
    format |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const int glyph = GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box or the circle and its gap
    switch (type) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        width -= 8;  // the raised edges and the focus frame
        height -= 4;
        break;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        width -= glyph;
        break;
      case BS_GROUPBOX:
        width -= 16;  // the frame's corners either side of the caption
        height = std::min<int>(height, 2 * Needed(control, L"X", DT_SINGLELINE, 1000).bottom);
        break;
      default:
        return {};
    }
  } else {
    return {};  // fields and lists scroll
  }
  const RECT need = Needed(control, text, format, std::max(width, 1));
  if (need.right <= width && need.bottom <= height) return {};
  std::ostringstream out;
  out << Describe(control) << " needs " << need.right << " x " << need.bottom << ", has " << width << " x " << height;
  return out.str();
}

bool Shown(HWND control) { return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

// Every misfit in `window`: texts that do not fit, controls that reach out of the window.
std::vector<std::string> Misfits(HWND window) {
  std::vector<std::string> found;
  RECT client{};
  GetClientRect(window, &client);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!Shown(child)) continue;
    const std::string text = Misfit(child);
    if (!text.empty()) found.push_back(text);
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom) {
      std::ostringstream out;
      out << Describe(child) << " lies at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
          << ", outside the client area " << client.right << " x " << client.bottom;
      found.push_back(out.str());
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

std::string ScreenName() {
  return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

class Fit : public ShellTest {
 protected:
  // The main window's client area on the screen lies inside the work area.
  void ExpectInsideWorkArea(HWND window, const char* state) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(client.left >= work.left && client.top >= work.top && client.right <= work.right &&
                client.bottom <= work.bottom)
        << state << ": the client area " << client.left << "," << client.top << "-" << client.right << ","
        << client.bottom << " reaches out of the work area " << work.left << "," << work.top << "-" << work.right
        << "," << work.bottom;
  }

  void ExpectFits(HWND window, const char* state) {
    const auto misfits = Misfits(window);
    EXPECT_TRUE(misfits.empty()) << ScreenName() << ", " << state << ":" << Joined(misfits);
  }
};

}  // namespace

TEST_F(Fit, TheMainWindowInEveryState) {
  auto w = ShownWindow();
  HWND h = w->Handle();
  ExpectInsideWorkArea(h, "maximised");
  ExpectFits(h, "no display");
  Click(h, kAddDisplayButton);
  ExpectFits(h, "a display chosen");
  // The message log shows some lines of its font (a test's entries, the hint, the update messages).
  HWND log = GetDlgItem(h, kMessageLog);
  RECT logArea{};
  SendMessageW(log, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&logArea));
  const RECT line = Needed(log, L"Строка", DT_SINGLELINE, 1000);
  EXPECT_GE((logArea.bottom - logArea.top) / std::max<LONG>(line.bottom, 1), 6)
      << ScreenName() << ": the log is " << logArea.bottom - logArea.top << " pixels high";
  SendMessageW(GetDlgItem(h, kPages), TCM_SETCURSEL, 1, 0);
  NMHDR change{GetDlgItem(h, kPages), static_cast<UINT_PTR>(kPages), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(h, WM_NOTIFY, kPages, reinterpret_cast<LPARAM>(&change));
  ExpectFits(h, "the tab \"Сервис\"");
  ChooseRow(GetDlgItem(h, kDisplayList), -1);
  ExpectFits(h, "a display, none chosen");
}

// Shown from the tray after a hidden start, with the password asked first.
TEST_F(Fit, TheMainWindowShownFromTheTray) {
  WriteSettings("[GLOBALP]\r\nPN1=" + *admin::MakePasswordHash("p") + "\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=1\r\n");
  auto w = MakeWindow();
  ASSERT_TRUE(w->StartsHidden());
  dialogs_.Window([](ModalWindow& dialog) {
    Type(dialog.Handle(), kPasswordEdit, L"p");
    Click(dialog.Handle(), IDOK);
  });
  SendMessageW(w->Handle(), kTrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  PumpUntil([] { return false; }, 200);
  ASSERT_TRUE(IsWindowVisible(w->Handle()));
  ExpectInsideWorkArea(w->Handle(), "from the tray");
  ExpectFits(w->Handle(), "from the tray");
}

TEST_F(Fit, ThePasswordDialogWithBothPrompts) {
  auto w = MakeWindow();
  HWND d = w->Password().Handle();
  for (const char* prompt : {admin::kEnterPasswordPrompt, admin::kConfirmPasswordPrompt}) {
    w->Password().ShowPrompt(prompt);
    ExpectFits(d, prompt);
  }
}

// The red label with the longest faults it is given: a refused record of a long line, the
// missing file key with a long path; its text fits, shortened where the whole cannot.
TEST_F(Fit, TheFirmwareWindowWithItsLongestFaults) {
  auto w = ShownWindow();
  const std::string longLine = ":0G" + std::string(496, '0');  // damaged: the message quotes the line
  WriteBytes(ProgramDirUtf8() + "\\long.hex", longLine + "\r\n");
  const std::string longName = ProgramDirUtf8() + "\\" + std::string(150, 'f') + ".firmcd";
  WriteBytes(longName, "x");
  admin::FirmwareWindowSetup setup;
  setup.toolConfigPath = ProgramDirUtf8() + "\\" + std::string(120, 'c') + "\\DisplayAdmin.conf";  // missing
  FirmwareWindow window(w->Handle(), std::move(setup));
  HWND f = window.Handle();
  ShowWindow(f, SW_SHOWNOACTIVATE);
  ExpectFits(f, "opened");
  const std::pair<const char*, std::string> faults[] = {{"a long record", ProgramDirUtf8() + "\\long.hex"},
                                                        {"no file key", longName}};
  for (const auto& [what, file] : faults) {
    dialogs_.File(Wide(file));
    Click(f, kSelectFileButton);
    ASSERT_TRUE(Visible(f, kUploadErrorLabel)) << what;
    const std::wstring shown = Text(f, kUploadErrorLabel);
    const std::wstring whole = Wide(window.Model().ErrorText());
    // What shows is the fault's beginning and an ellipsis; the whole is in the path field.
    ASSERT_FALSE(shown.empty()) << what;
    EXPECT_EQ(shown.back(), L'…') << what << ": " << Utf8(shown);
    EXPECT_EQ(whole.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0) << what << ": " << Utf8(shown);
    EXPECT_EQ(Text(f, kFirmwarePathEdit), whole) << what;
    ExpectFits(f, what);
  }
}

TEST_F(Fit, TheSearchWindow) {
  auto w = MakeWindow();
  ConverterSearchWindow search(w->Handle(), admin::ToolConfig::Load(ProgramDirUtf8() + "\\DisplayAdmin.conf"));
  ExpectFits(search.Handle(), "opened");
  RECT outer{};
  GetWindowRect(search.Handle(), &outer);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_LE(outer.bottom - outer.top, work.bottom - work.top) << ScreenName() << ": higher than the work area";
}

namespace {

// The pixels the screen shows of the window's client area, row by row.
std::vector<uint32_t> ScreenPixels(HWND window, SIZE& size) {
  RECT r{};
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  size = {r.right - r.left, r.bottom - r.top};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, size.cx, size.cy, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(first, first + static_cast<size_t>(size.cx) * size.cy);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Where the two pictures differ: the count and the box around the differences.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, SIZE size) {
  long count = 0;
  RECT box{size.cx, size.cy, 0, 0};
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const size_t i = static_cast<size_t>(y) * size.cx + x;
      if (a[i] == b[i]) continue;
      ++count;
      box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
             std::max<LONG>(box.bottom, y + 1)};
    }
  if (count == 0) return {};
  std::ostringstream out;
  out << count << " pixels differ in " << box.left << "," << box.top << "-" << box.right << "," << box.bottom;
  return out.str();
}

// Handles messages until none has come for a while (the window manager's answers included).
void Settle() {
  const ULONGLONG end = GetTickCount64() + 2000;
  do {
    admin::win32::ProcessPendingMessages();
  } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 150, QS_ALLINPUT) != WAIT_TIMEOUT && GetTickCount64() < end);
  admin::win32::ProcessPendingMessages();
}

}  // namespace

// Restored from maximised and maximised again, with a display chosen and with none (the red
// hint centred in the header strip): what the screen shows is what a repaint of everything
// shows, nothing left from before the resize.
TEST_F(Fit, AResizeLeavesNothingStaleOnTheScreen) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=COM7\r\n");
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "a display chosen" : "none chosen");
    auto w = ShownWindow();
    HWND h = w->Handle();
    if (!chosen) ChooseRow(GetDlgItem(h, kDisplayList), -1);
    SetFocus(GetDlgItem(h, kDisplayList));  // no caret blinks in the pictures
    Settle();
    RECT maximised{};
    GetClientRect(h, &maximised);
    for (const int show : {SW_RESTORE, SW_MAXIMIZE}) {
      ShowWindow(h, show);
      Settle();
      RECT now{};
      GetClientRect(h, &now);
      if (show == SW_RESTORE && now.right == maximised.right && now.bottom == maximised.bottom)
        GTEST_SKIP() << ScreenName() << ": restored, the window keeps its maximised size";
      SIZE size{};
      const auto shown = ScreenPixels(h, size);
      RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      Settle();
      SIZE again{};
      const auto repainted = ScreenPixels(h, again);
      ASSERT_EQ(size.cx * size.cy, again.cx * again.cy);
      EXPECT_EQ(Differences(shown, repainted, size), "")
          << ScreenName() << (show == SW_RESTORE ? ", restored" : ", maximised again");
    }
  }
}
