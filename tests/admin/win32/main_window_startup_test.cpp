// The main window on the window API: the common controls of version 6, layout and texts,
// the tray icon as the shell gets it, the hidden start and the press on the icon, the
// registered message only for the hidden application window, the close question.
#include <windows.h>
#include <shellapi.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "admin/core/password_store.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/password_dialog.h"
#include "admin/win32/tray_icon.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

// Shell_NotifyIconW as this program's import table binds it, replaced by a recorder that
// passes every call on: what the shell gets is what the test sees.
struct NotifyCall {
  DWORD message;
  NOTIFYICONDATAW data;
};
std::vector<NotifyCall> notifyCalls;
using NotifyIconFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
NotifyIconFunction realNotifyIcon = nullptr;

BOOL WINAPI RecordNotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
  NotifyCall call{message, {}};
  std::memcpy(&call.data, data, std::min<size_t>(data->cbSize, sizeof call.data));
  notifyCalls.push_back(call);
  return realNotifyIcon(message, data);
}

void** ImportSlot(const char* dll, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

class RecordedNotifyIcon {
 public:
  RecordedNotifyIcon() : slot_(ImportSlot("shell32.dll", "Shell_NotifyIconW")) {
    notifyCalls.clear();
    if (slot_ == nullptr) return;
    realNotifyIcon = reinterpret_cast<NotifyIconFunction>(*slot_);
    Write(reinterpret_cast<void*>(&RecordNotifyIcon));
  }
  ~RecordedNotifyIcon() {
    if (slot_ != nullptr) Write(reinterpret_cast<void*>(realNotifyIcon));
  }
  bool Ok() const { return slot_ != nullptr; }

 private:
  void Write(void* function) {
    DWORD old = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
    *slot_ = function;
    VirtualProtect(slot_, sizeof(void*), old, &old);
  }
  void** slot_;
};

std::string PasswordLine(const char* password) {
  return "[GLOBALP]\r\nPN1=" + *admin::MakePasswordHash(password) + "\r\n";
}

class Startup : public ShellTest {};

}  // namespace

TEST_F(Startup, CommonControlsAreVersionSixFromTheSideBySideStore) {
  auto w = ShownWindow();
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(controls, path, MAX_PATH);
  EXPECT_NE(Lower(path).find(L"\\winsxs\\"), std::wstring::npos) << Utf8(path);
}

TEST_F(Startup, LayoutTextsAndTheDriverVersion) {
  auto w = ShownWindow();
  HWND h = w->Handle();
  const std::wstring version = L"Версия драйвера: 1.0.1 (20.11.2017)";
  EXPECT_EQ(ControlText(h), L"Адиминистирование драйвера индикатора клиента  (админ.версия: 1.0.2)  " + version);
  EXPECT_TRUE(IsZoomed(h));
  MINMAXINFO limits{};
  SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // 800 x 600, or the work area where that is less (a small screen with a task bar).
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(limits.ptMinTrackSize.x, std::min<LONG>(800, work.right - work.left));
  EXPECT_EQ(limits.ptMinTrackSize.y, std::min<LONG>(600, work.bottom - work.top));

  HWND status = GetDlgItem(h, kStatusBar);
  int edges[4] = {};
  ASSERT_EQ(SendMessageW(status, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ(edges[0], 250);
  EXPECT_EQ(edges[1] - edges[0], 300);
  EXPECT_EQ(edges[2] - edges[1], 50);
  wchar_t panel[128] = {};
  SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel));
  EXPECT_EQ(std::wstring(panel), version);

  // The display list: report style, grid lines, whole rows, read-only, no sorting, bold 12 pt.
  HWND list = GetDlgItem(h, kDisplayList);
  const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
  EXPECT_TRUE(style & LVS_NOSORTHEADER);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_FALSE(style & LVS_EDITLABELS);
  const LRESULT extended = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_EQ(ListColumns(list), (std::vector<std::pair<std::wstring, int>>{{L"№", 45}, {L"Список индикаторов", 220}}));
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfHeight, -16);  // 12 pt at 96 dpi
  EXPECT_EQ(font.lfCharSet, RUSSIAN_CHARSET);
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
  EXPECT_EQ(font.lfHeight, -11);  // 8 pt

  // The log: read-only rich edit, 10 pt, Cyrillic.
  HWND log = GetDlgItem(h, kMessageLog);
  wchar_t className[64] = {};
  GetClassNameW(log, className, 64);
  EXPECT_EQ(Lower(className).find(L"richedit"), 0u) << Utf8(className);
  EXPECT_TRUE(GetWindowLongPtrW(log, GWL_STYLE) & ES_READONLY);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  SendMessageW(log, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  EXPECT_NEAR(format.yHeight, 200, 5);  // 10 pt in twips (-13 pixels at 96 dpi)
  EXPECT_EQ(format.bCharSet, RUSSIAN_CHARSET);

  // An empty list: the pages hidden, the red hint.
  EXPECT_FALSE(Visible(h, kPages));
  EXPECT_FALSE(Visible(h, kNumberEdit));
  EXPECT_EQ(Text(h, kSelectionHint), L"Добавьте Индикатор в список слева");
  Snapshot(h, "main-window-empty");
  EXPECT_EQ(Text(h, kTestTextEdit), L"Товар тест\r\n1х2.34\r\n567.89");
  EXPECT_FALSE(Enabled(h, kSourceCodeButton));
  EXPECT_FALSE(Enabled(h, kWrapByLinesRadio));
  EXPECT_EQ(Text(h, kClearLogLabel), L"Очистить окно сообщений");

  // The password dialog: made at start, a window of its own above all others.
  HWND password = w->Password().Handle();
  EXPECT_EQ(GetWindow(password, GW_OWNER), nullptr);
  EXPECT_TRUE(GetWindowLongPtrW(password, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongPtrW(password, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  RECT client{};
  GetClientRect(password, &client);
  EXPECT_EQ(client.right, admin::kPasswordClientWidth);
  EXPECT_EQ(client.bottom, admin::kPasswordClientHeight);
  EXPECT_EQ(ControlText(password), L"Драйвер весов: Пароль");
}

TEST_F(Startup, TheTrayIconGoesToTheShellInItsFullSize) {
  RecordedNotifyIcon recorder;
  ASSERT_TRUE(recorder.Ok()) << "Shell_NotifyIconW is not in the import table";
  HWND window = nullptr;
  {
    auto w = MakeWindow();
    window = w->Handle();
    EXPECT_TRUE(w->TrayShown());
  }
  ASSERT_EQ(notifyCalls.size(), 2u);
  const NotifyCall& add = notifyCalls[0];
  EXPECT_EQ(add.message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(add.data.cbSize, sizeof(void*) == 4 ? 956u : 976u);
  EXPECT_EQ(add.data.hWnd, window);
  EXPECT_EQ(add.data.uID, 1u);
  EXPECT_EQ(add.data.uFlags, 7u);
  EXPECT_EQ(add.data.uCallbackMessage, 1025u);
  EXPECT_NE(add.data.hIcon, nullptr);
  EXPECT_EQ(std::wstring(add.data.szTip), L"ScalesTrelmont");
  for (size_t i = wcslen(L"ScalesTrelmont"); i < 128; ++i) EXPECT_EQ(add.data.szTip[i], 0) << i;
  // Gone with the window: the same window and identifier.
  EXPECT_EQ(notifyCalls[1].message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(notifyCalls[1].data.hWnd, window);
  EXPECT_EQ(notifyCalls[1].data.uID, 1u);
}

TEST_F(Startup, HiddenStartShowsTheWindowOnlyOnALeftPressOfTheIcon) {
  WriteSettings(PasswordLine("пароль") + "ActivSeen=1\r\n[VORLANCD0]\r\nfNum=4\r\n");
  auto w = MakeWindow();
  ASSERT_TRUE(w->StartsHidden());
  HWND h = w->Handle();
  EXPECT_FALSE(IsWindowVisible(h));
  // Other presses of the icon do nothing.
  for (LPARAM press : {WM_RBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK})
    SendMessageW(h, kTrayIconMessage, kTrayIconId, press);
  EXPECT_FALSE(IsWindowVisible(h));
  // The left button: the window comes up, and only now is the password asked.
  dialogs_.Window([](ModalWindow& dialog) {
    Type(dialog.Handle(), kPasswordEdit, L"пароль");
    Click(dialog.Handle(), IDOK);
  });
  SendMessageW(h, kTrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_TRUE(IsWindowVisible(h));
  Snapshot(h, "main-window-from-tray");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(ListRows(GetDlgItem(h, kDisplayList)).size(), 1u);
  EXPECT_EQ(quitCalls_, 0);
}

TEST_F(Startup, TheRegisteredMessageCountsOnlyForTheApplicationWindow) {
  auto w = ShownWindow();
  HWND h = w->Handle();
  const UINT message = RegisterWindowMessageW(L"WM_UPDATE_VORLANCD1CDRIVER_V1_0_0");
  ASSERT_NE(w->ApplicationWindow(), nullptr);
  EXPECT_NE(w->ApplicationWindow(), h);
  HWND log = GetDlgItem(h, kMessageLog);
  struct Case {
    const char* what;
    HWND to;
    WPARAM wParam;
    LPARAM lParam;
    size_t lines;
    const wchar_t* tail;
  };
  const Case cases[] = {
      {"to the application window", w->ApplicationWindow(), 1234, 12345, 1, L"  Вес:1.234;  Цена:123.45"},
      {"to the main window", h, 1000, -100, 1, nullptr},
      {"to every top-level window", HWND_BROADCAST, 1000, -100, 2, L"  Вес:1;  Цена:-1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PostMessageW(c.to, message, c.wParam, c.lParam)) << c.what;
    PumpUntil([&] { return LogLines(log).size() > c.lines; }, 500);
    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), c.lines) << c.what;
    if (c.tail == nullptr) continue;
    const std::wstring& last = lines.back().text;
    ASSERT_GE(last.size(), wcslen(c.tail)) << c.what;
    EXPECT_EQ(last.substr(last.size() - wcslen(c.tail)), c.tail) << c.what;
    EXPECT_EQ(lines.back().color, RGB(0, 128, 0)) << c.what;
  }
}

TEST_F(Startup, ClosingAsksOnlyAfterAnEdit) {
  {
    auto w = ShownWindow();
    SendMessageW(w->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w->Handle()));
    EXPECT_EQ(quitCalls_, 1);
  }
  auto w = ShownWindow();
  HWND h = w->Handle();
  Click(h, kAddDisplayButton);
  // Cancel keeps the window and the edit; No closes without saving.
  dialogs_.Button(IDCANCEL);
  Click(h, kCloseButton);
  ASSERT_TRUE(IsWindow(h));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, L"Сохранить изменения?");
  EXPECT_EQ(dialogs_.shown[0].text, L"Сохранить изменения?");
  EXPECT_EQ(dialogs_.shown[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
  EXPECT_TRUE(w->Model().Unsaved());
  dialogs_.Button(IDNO);
  SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(ReadSettings(), "");
}
