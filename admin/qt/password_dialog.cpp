#include "admin/qt/password_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "admin/core/window_texts.h"
#include "admin/qt/modal_dialogs.h"
#include "platform/crypto.h"

namespace admin {

namespace {
// Every character of the entry shows as "*".
class StarEchoStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// A top-level window of its own (so it gets its own taskbar button even while the main
// window is hidden in the tray), above all others, with a title bar and a close box only.
constexpr Qt::WindowFlags kPasswordWindowFlags = Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                Qt::MSWindowsFixedSizeDialogHint;
}  // namespace

PasswordDialog::PasswordDialog() : QDialog(nullptr, kPasswordWindowFlags) {
  setObjectName("passwordDialog");
  setWindowTitle(QString::fromUtf8(kPasswordCaption));
  promptLabel = new QLabel(QString::fromUtf8(kEnterPasswordPrompt));
  promptLabel->setObjectName("promptLabel");
  passwordEdit = new QLineEdit;
  passwordEdit->setObjectName("passwordEdit");
  auto* style = new StarEchoStyle;
  style->setParent(passwordEdit);
  passwordEdit->setStyle(style);
  passwordEdit->setEchoMode(QLineEdit::Password);
  promptLabel->setBuddy(passwordEdit);
  okButton = new QPushButton(QString::fromUtf8(kPasswordDialogTexts.okButton));
  okButton->setObjectName("okButton");
  okButton->setDefault(true);  // Enter
  cancelButton = new QPushButton(QString::fromUtf8(kPasswordDialogTexts.cancelButton));
  cancelButton->setObjectName("cancelButton");
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  // Esc and the close box reject as well: QDialog's own handling.
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // The prompt keeps the width of the longer of its two texts, so the entry does not jump.
  int promptWidth = 0;
  for (const char* prompt : {kConfirmPasswordPrompt, kEnterPasswordPrompt}) {
    promptLabel->setText(QString::fromUtf8(prompt));
    promptWidth = std::max(promptWidth, promptLabel->sizeHint().width());
  }
  promptLabel->setMinimumWidth(promptWidth);
  auto* row = new QHBoxLayout;
  row->addWidget(promptLabel);
  row->addWidget(passwordEdit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addStretch(1);
  layout->addLayout(buttons);
  setFixedSize(kPasswordClientWidth, kPasswordClientHeight);
}

void PasswordDialog::ShowPrompt(const std::string& prompt) { promptLabel->setText(QString::fromStdString(prompt)); }

std::optional<std::string> PasswordDialog::AskModal() {
  passwordEdit->clear();
  const bool entered = RunModal(*this) == QDialog::Accepted;
  QString typed = passwordEdit->text();
  passwordEdit->clear();
  std::string text = typed.toStdString();
  // Our copy of the entry does not stay in memory; the caller wipes the text it is given.
  typed.fill(QChar(u'\0'));
  if (!entered) {
    platform::crypto::Wipe(text);
    return std::nullopt;
  }
  return text;
}

void PasswordDialog::showEvent(QShowEvent* event) {
  // Centred on the desktop: it may come up while the main window is not shown at all.
  if (const QScreen* desktop = QGuiApplication::primaryScreen()) {
    move(desktop->geometry().center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
  passwordEdit->setFocus();
}

}  // namespace admin
