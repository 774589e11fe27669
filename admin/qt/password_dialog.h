#pragma once
// TFPass: the small password dialog, created once and shown modally as often as needed,
// both for the check at start-up and for setting a new password.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

inline constexpr char kPassCaption[] = "Драйвер весов: Пароль";
inline constexpr char kEnterPasswordPrompt[] = "Введите пароль";
inline constexpr char kConfirmPasswordPrompt[] = "Подтверждение";
inline constexpr int kPassClientWidth = 370;
inline constexpr int kPassClientHeight = 83;

class TFPass : public QDialog {
 public:
  TFPass();

  void SetPrompt(const QString& prompt);
  QString Text() const;
  void Clear();
  // The entered text; the entry is emptied, so that no password stays in the hidden dialog.
  QString TakeText();

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace admin
