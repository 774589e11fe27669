#include "admin/qt/modal_dialogs.h"

#include <QApplication>

namespace admin {

namespace {
ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}

int RunBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, text, buttons, owner);
  return RunModal(box);
}
}  // namespace

int RunModal(QDialog& dialog) {
  if (Runner()) return Runner()(dialog);
  return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner) {
  ModalRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

void ShowErrorBox(QWidget* owner, const QString& text) {
  RunBox(owner, QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
}

void ShowInformationBox(QWidget* owner, const QString& text) {
  RunBox(owner, QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok);
}

QMessageBox::StandardButton AskYesNoCancel(QWidget* owner, const QString& text) {
  const int answer =
      RunBox(owner, QMessageBox::Question, text, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  return static_cast<QMessageBox::StandardButton>(answer);
}

}  // namespace admin
