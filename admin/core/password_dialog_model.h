#pragma once
// The password dialog without its window: the prompt it shows, and the two ways the tool
// uses it: the check when the main window is first shown, and a new password asked twice.
#include <functional>
#include <optional>
#include <string>

#include "admin/core/password_store.h"

namespace admin {

inline constexpr char kPasswordCaption[] = "Драйвер весов: Пароль";
inline constexpr char kEnterPasswordPrompt[] = "Введите пароль";
inline constexpr char kConfirmPasswordPrompt[] = "Подтверждение";
inline constexpr char kPasswordsDiffer[] = "Пароли не совпадают!";
inline constexpr char kPasswordSet[] = "Пароль установлен!";
inline constexpr char kNoRandomSalt[] = "Не удалось получить случайные байты для пароля.";
// The dialog's client area in pixels.
inline constexpr int kPasswordClientWidth = 370;
inline constexpr int kPasswordClientHeight = 83;

// What the model needs of the dialog's window.
class PasswordDialogView {
 public:
  virtual ~PasswordDialogView() = default;
  virtual void ShowPrompt(const std::string& prompt) = 0;
  // Shows the dialog modally with its entry emptied; the entered text (UTF-8) when it
  // closes with OK, nothing on any other way out. The entry is emptied again either way,
  // so that no password stays in the hidden dialog.
  virtual std::optional<std::string> AskModal() = 0;
};

// A new password as the user gave it twice.
struct NewPasswordEntry {
  enum class Outcome { Cancelled, Mismatch, Entered };
  Outcome outcome = Outcome::Cancelled;
  std::string password;  // UTF-8; empty means no password
};

class PasswordDialogModel {
 public:
  explicit PasswordDialogModel(PasswordDialogView& view) : view_(view) {}

  // Up to nine entries; true as soon as one matches, after `matched` was given that entry;
  // false on a cancel or the ninth wrong entry. A wrong entry is not announced: the empty
  // dialog simply comes back. Every entry is wiped once used.
  bool CheckAtStartup(const StoredPassword& stored,
                      const std::function<void(const std::string& entered)>& matched = {});
  // The password, then its confirmation; the comparison is exact. The prompt is back at
  // its first text on every way out.
  NewPasswordEntry AskNewPassword();

 private:
  PasswordDialogView& view_;
};

}  // namespace admin
