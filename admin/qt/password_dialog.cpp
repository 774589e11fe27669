#include "admin/qt/password_dialog.h"

#include <QGuiApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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
constexpr Qt::WindowFlags kPassWindowFlags = Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                            Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::MSWindowsFixedSizeDialogHint;
}  // namespace

TFPass::TFPass() : QDialog(nullptr, kPassWindowFlags) {
  setObjectName("TFPass");
  setWindowTitle(QString::fromUtf8(kPassCaption));
  Label1 = new QLabel(QString::fromUtf8(kEnterPasswordPrompt));
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit;
  Edit1->setObjectName("Edit1");
  auto* style = new StarEchoStyle;
  style->setParent(Edit1);
  Edit1->setStyle(style);
  Edit1->setEchoMode(QLineEdit::Password);
  Label1->setBuddy(Edit1);
  ButtonOk = new QPushButton(QStringLiteral("ОК"));
  ButtonOk->setObjectName("ButtonOk");
  ButtonOk->setDefault(true);  // Enter
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"));
  ButtonCancel->setObjectName("ButtonCancel");
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  // Esc and the close box reject as well: QDialog's own handling.
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The prompt keeps the width of the longer of its two texts, so the entry does not jump.
  int promptWidth = 0;
  for (const char* prompt : {kConfirmPasswordPrompt, kEnterPasswordPrompt}) {
    Label1->setText(QString::fromUtf8(prompt));
    promptWidth = std::max(promptWidth, Label1->sizeHint().width());
  }
  Label1->setMinimumWidth(promptWidth);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(Edit1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOk);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addStretch(1);
  layout->addLayout(buttons);
  setFixedSize(kPassClientWidth, kPassClientHeight);
}

void TFPass::SetPrompt(const QString& prompt) { Label1->setText(prompt); }

QString TFPass::Text() const { return Edit1->text(); }

void TFPass::Clear() { Edit1->clear(); }

QString TFPass::TakeText() {
  const QString text = Edit1->text();
  Edit1->clear();
  return text;
}

void TFPass::showEvent(QShowEvent* event) {
  // Centred on the desktop: it may come up while the main window is not shown at all.
  if (const QScreen* desktop = QGuiApplication::primaryScreen()) {
    move(desktop->geometry().center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
  Edit1->setFocus();
}

}  // namespace admin
