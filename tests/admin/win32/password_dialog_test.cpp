// The password dialog on the window API: set twice and stored, asked when the window is
// first shown (wrong entries bring it back empty), Cancel ends the program.
#include "admin/core/password_store.h"
#include "admin/win32/control_ids.h"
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
