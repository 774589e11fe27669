// TFMain's "Защитить настройки паролем": the new password is asked twice and stored at once.
#include <QScopeGuard>

#include "admin/dialogs.h"
#include "admin/main_window.h"
#include "admin/upass.h"
#include "platform/crypto.h"

namespace admin {

namespace {
inline constexpr char kPasswordsDiffer[] = "Пароли не совпадают!";
inline constexpr char kPasswordSet[] = "Пароль установлен!";
inline constexpr char kNoRandomSalt[] = "Не удалось получить случайные байты для пароля.";

// The dialog's prompt goes back to its first text on every way out.
class PromptReset {
 public:
  explicit PromptReset(TFPass& pass) : pass_(pass) {}
  ~PromptReset() { pass_.SetPrompt(QString::fromUtf8(kEnterPasswordPrompt)); }
  PromptReset(const PromptReset&) = delete;
  PromptReset& operator=(const PromptReset&) = delete;

 private:
  TFPass& pass_;
};
}  // namespace

void TFMain::Button12Click() {
  PromptReset reset(*pass_);
  pass_->SetPrompt(QString::fromUtf8(kEnterPasswordPrompt));
  pass_->Clear();
  if (RunModal(*pass_) != QDialog::Accepted) {
    pass_->Clear();
    return;
  }
  QString first = pass_->TakeText();
  // The entries do not stay in memory after this.
  const auto wipeFirst = qScopeGuard([&first] { first.fill(QChar(u'\0')); });
  pass_->SetPrompt(QString::fromUtf8(kConfirmPasswordPrompt));
  if (RunModal(*pass_) != QDialog::Accepted) {
    pass_->Clear();
    return;
  }
  QString second = pass_->TakeText();
  const auto wipeSecond = qScopeGuard([&second] { second.fill(QChar(u'\0')); });
  // Exact comparison: case and every character count.
  if (second != first) {
    ShowErrorBox(this, QString::fromUtf8(kPasswordsDiffer));
    return;
  }
  if (StorePassword(first)) ShowInformationBox(this, QString::fromUtf8(kPasswordSet));
}

bool TFMain::StorePassword(const QString& password) {
  // Only PN1 changes: the file is reread first, so edits not yet saved stay out of it and
  // whatever else it holds stays as it is.
  std::string error;
  if (!settings_.Reload(error)) {
    ShowFileWriteError(error);
    return false;
  }
  std::string utf8 = password.toStdString();
  const platform::crypto::WipeOnExit wipeUtf8(utf8);
  const auto stored = SetPassword(settings_.Content(), utf8);
  if (!stored) {
    ShowErrorBox(this, QString::fromUtf8(kNoRandomSalt));
    return false;
  }
  if (!settings_.Save(error)) {
    ShowFileWriteError(error);
    return false;
  }
  mPass = *stored;
  return true;
}

}  // namespace admin
