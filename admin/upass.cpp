#include "admin/upass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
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
}  // namespace

TFPass::TFPass() : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("TFPass");
  setWindowTitle(QStringLiteral("Драйвер весов: Пароль"));
  Label1 = new QLabel(QString::fromUtf8(kEnterPasswordPrompt));
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit;
  Edit1->setObjectName("Edit1");
  auto* style = new StarEchoStyle;
  style->setParent(Edit1);
  Edit1->setStyle(style);
  Edit1->setEchoMode(QLineEdit::Password);
  ButtonOk = new QPushButton(QStringLiteral("ОК"));
  ButtonOk->setObjectName("ButtonOk");
  ButtonOk->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"));
  ButtonCancel->setObjectName("ButtonCancel");
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(Edit1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOk);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  resize(370, 83);
}

void TFPass::SetPrompt(const QString& prompt) { Label1->setText(prompt); }

QString TFPass::Text() const { return Edit1->text(); }

void TFPass::Clear() { Edit1->clear(); }

void TFPass::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit1->setFocus();
}

}  // namespace admin
