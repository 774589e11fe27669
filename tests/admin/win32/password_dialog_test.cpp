// The password dialog on the window API: set twice and stored, asked before the window is
// first shown (wrong entries bring it back empty; nothing of the window is on the screen
// meanwhile), Cancel ends the program.
#include <windows.h>
#include <commctrl.h>

#include "admin/core/password_store.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/tray_icon.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

class Password : public ShellTest {
 protected:
  // The dialog gets `entry` and is closed with `button`; what it showed is kept.
  void Answer(const std::wstring& entry, int button = IDOK) {
    dialogs_.Window([this, entry, button](ModalWindow& dialog) {
      HWND d = dialog.Handle();
      prompts_.push_back(Text(d, kPromptLabel));
      entries_.push_back(Text(d, kPasswordEdit));
      Type(d, kPasswordEdit, entry);
      if (prompts_.size() == 1) Snapshot(d, "password-dialog");
      Click(d, button);
    });
  }
  std::vector<std::wstring> prompts_;
  std::vector<std::wstring> entries_;  // what the entry held when the dialog came up
};

// What of a window reached the screen: its showing and its painting, as its own messages say.
class ScreenWatch {
 public:
  explicit ScreenWatch(HWND window) : window_(window) {
    SetWindowSubclass(window_, Watch, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~ScreenWatch() { RemoveWindowSubclass(window_, Watch, 1); }
  int shows = 0;
  int paints = 0;

 private:
  static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* watch = reinterpret_cast<ScreenWatch*>(self);
    if (message == WM_SHOWWINDOW && wParam) ++watch->shows;
    if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
      ++watch->shows;
    if (message == WM_PAINT || message == WM_NCPAINT || message == WM_ERASEBKGND) ++watch->paints;
    return DefSubclassProc(window, message, wParam, lParam);
  }
  HWND window_;
};

std::string PasswordSettings(const char* extra = "") {
  return "[GLOBALP]\r\nPN1=" + *admin::MakePasswordHash("пароль") + "\r\n" + extra + "[VORLANCD0]\r\nfNum=1\r\n";
}

}  // namespace

TEST_F(Password, SetTwiceThenAskedAtTheNextStart) {
  {
    auto w = ShownWindow();
    Answer(L"Секрет");
    Answer(L"Секрет");
    dialogs_.Button(IDOK);
    Click(w->Handle(), kPasswordButton);
    ASSERT_EQ(dialogs_.shown.size(), 3u);
    EXPECT_EQ(prompts_, (std::vector<std::wstring>{L"Введите пароль", L"Подтверждение"}));
    EXPECT_EQ(dialogs_.shown[0].title, L"Драйвер весов: Пароль");
    EXPECT_EQ(dialogs_.shown[2].text, L"Пароль установлен!");
    EXPECT_EQ(dialogs_.shown[2].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(Text(w->Password().Handle(), kPromptLabel), L"Введите пароль");
    EXPECT_EQ(ReadSettings().find("[GLOBALP]\r\nPN1=$pbkdf2-sha256$100000$"), 0u) << ReadSettings();
  }
  dialogs_.shown.clear();
  prompts_.clear();
  entries_.clear();
  // Two wrong entries, then the right one: the window opens, the dialog came back empty.
  Answer(L"секрет");
  Answer(L"x");
  Answer(L"Секрет");
  auto w = ShownWindow();
  EXPECT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(entries_, (std::vector<std::wstring>{L"", L"", L""}));
  EXPECT_TRUE(IsWindowVisible(w->Handle()));
  Snapshot(w->Handle(), "main-window-after-password");
  EXPECT_EQ(quitCalls_, 0);
  // Asked once per run: showing the window again asks nothing.
  ShowWindow(w->Handle(), SW_HIDE);
  w->ShowAndActivate();
  EXPECT_EQ(dialogs_.shown.size(), 3u);
}

TEST_F(Password, DifferentEntriesStoreNothing) {
  auto w = ShownWindow();
  Answer(L"пароль");
  Answer(L"Пароль");
  dialogs_.Button(IDOK);
  Click(w->Handle(), kPasswordButton);
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, L"Пароли не совпадают!");
  EXPECT_EQ(dialogs_.shown[2].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(ReadSettings(), "");
}

TEST_F(Password, CancelAtStartEndsTheProgramWithoutLoading) {
  WriteSettings("[GLOBALP]\r\nPN1=" + *admin::MakePasswordHash("пароль") + "\r\n[VORLANCD0]\r\nfNum=1\r\n");
  Answer(L"не тот");
  Answer(L"", IDCANCEL);
  auto w = MakeWindow();
  w->ShowAndActivate();
  EXPECT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(quitCalls_, 1);
  EXPECT_FALSE(IsWindowVisible(w->Handle()));
  EXPECT_TRUE(w->EndRequested());
}

// Until the right entry nothing of the main window is on the screen: not shown, not painted
// (the dialog's loop handles the window's messages meanwhile), no task bar button; a cancel
// or the ninth wrong entry ends the program without it ever appearing.
TEST_F(Password, TheMainWindowStaysOffTheScreenWhileThePasswordIsAsked) {
  WriteSettings(PasswordSettings());
  const struct {
    const char* name;
    std::vector<const wchar_t*> entries;  // null: Cancel
    bool opens;
  } cases[] = {
      {"two wrong, then right", {L"x", L"Пароль", L"пароль"}, true},
      {"cancel", {L"x", nullptr}, false},
      {"nine wrong", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quitCalls_ = 0;
    auto w = MakeWindow();
    HWND h = w->Handle();
    ScreenWatch watch(h);
    int asked = 0;
    for (const wchar_t* entry : c.entries) {
      dialogs_.Window([&, entry](ModalWindow& dialog) {
        ++asked;
        PumpUntil([] { return false; }, 50);
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_EQ(watch.shows, 0);
        EXPECT_EQ(watch.paints, 0);
        if (asked == 1 && std::string(c.name) == "cancel") Snapshot(dialog.Handle(), "password-at-start");
        if (entry != nullptr) Type(dialog.Handle(), kPasswordEdit, entry);
        Click(dialog.Handle(), entry != nullptr ? IDOK : IDCANCEL);
      });
    }
    w->ShowAndActivate();
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(asked, static_cast<int>(c.entries.size()));
    EXPECT_EQ(w->EndRequested(), !c.opens);
    EXPECT_EQ(quitCalls_, c.opens ? 0 : 1);
    EXPECT_EQ(IsWindowVisible(h) != FALSE, c.opens);
    EXPECT_EQ(watch.shows > 0, c.opens);
    if (c.opens) {
      EXPECT_EQ(ListRows(GetDlgItem(h, kDisplayList)).size(), 1u);
    } else {
      EXPECT_EQ(watch.paints, 0);
    }
  }
}

// A hidden start asks at the first showing from the tray, before the window is mapped; another
// press on the icon while the dialog is up asks nothing more (the script fails on a second
// dialog).
TEST_F(Password, FromTheTrayThePasswordComesBeforeTheWindow) {
  WriteSettings(PasswordSettings("ActivSeen=1\r\n"));
  auto w = MakeWindow();
  ASSERT_TRUE(w->StartsHidden());
  HWND h = w->Handle();
  ScreenWatch watch(h);
  dialogs_.Window([&](ModalWindow& dialog) {
    SendMessageW(h, kTrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
    PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(watch.shows, 0);
    EXPECT_EQ(watch.paints, 0);
    Type(dialog.Handle(), kPasswordEdit, L"пароль");
    Click(dialog.Handle(), IDOK);
  });
  SendMessageW(h, kTrayIconMessage, kTrayIconId, WM_LBUTTONDOWN);
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_GT(watch.shows, 0);
  EXPECT_EQ(quitCalls_, 0);
}
