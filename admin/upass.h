#pragma once
// TFPass: the small password dialog, created once and shown modally as often as needed.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

class TFPass : public QDialog {
 public:
  TFPass();

  void SetPrompt(const QString& prompt);
  QString Text() const;
  void Clear();

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

inline constexpr char kEnterPasswordPrompt[] = "Введите пароль";

}  // namespace admin
