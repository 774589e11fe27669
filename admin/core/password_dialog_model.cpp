#include "admin/core/password_dialog_model.h"

#include "admin/core/startup_password.h"
#include "platform/crypto.h"

namespace admin {

namespace {
// The prompt goes back to its first text on every way out.
class PromptReset {
 public:
  explicit PromptReset(PasswordDialogView& view) : view_(view) {}
  ~PromptReset() { view_.ShowPrompt(kEnterPasswordPrompt); }
  PromptReset(const PromptReset&) = delete;
  PromptReset& operator=(const PromptReset&) = delete;

 private:
  PasswordDialogView& view_;
};
}  // namespace

bool PasswordDialogModel::CheckAtStartup(const StoredPassword& stored,
                                         const std::function<void(const std::string& entered)>& matched) {
  return StartupPasswordCheck(
      stored,
      [this]() -> std::optional<std::string> {
        view_.ShowPrompt(kEnterPasswordPrompt);
        return view_.AskModal();
      },
      matched);
}

NewPasswordEntry PasswordDialogModel::AskNewPassword() {
  PromptReset reset(view_);
  view_.ShowPrompt(kEnterPasswordPrompt);
  auto first = view_.AskModal();
  if (!first) return {};
  // The entries do not stay in memory after this; the caller wipes what it is given.
  const platform::crypto::WipeOnExit wipeFirst(*first);
  view_.ShowPrompt(kConfirmPasswordPrompt);
  auto second = view_.AskModal();
  if (!second) return {};
  const platform::crypto::WipeOnExit wipeSecond(*second);
  // Exact comparison: case and every character count.
  if (*second != *first) return {NewPasswordEntry::Outcome::Mismatch, {}};
  return {NewPasswordEntry::Outcome::Entered, *first};
}

}  // namespace admin
