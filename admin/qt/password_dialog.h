#pragma once
// The password dialog on Qt: created once at start and shown modally as often as needed,
// for the check at start-up and for setting a new password. The prompts and the flows
// are PasswordDialogModel's.
#include <QDialog>
#include <optional>
#include <string>

#include "admin/core/password_dialog_model.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

class PasswordDialog : public QDialog, public PasswordDialogView {
 public:
  PasswordDialog();

  // PasswordDialogView.
  void ShowPrompt(const std::string& prompt) override;
  std::optional<std::string> AskModal() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* promptLabel = nullptr;
  QLineEdit* passwordEdit = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
};

}  // namespace admin
