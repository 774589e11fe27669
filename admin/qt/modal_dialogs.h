#pragma once
// Every modal message box and dialog of the tool goes through here, so that one place
// decides how they are run: the real modal loop, or (in tests) an answer given at once.
#include <QDialog>
#include <QMessageBox>
#include <functional>

class QWidget;

namespace admin {

// Runs a dialog modally and answers its result (a QDialog::DialogCode, or the
// QMessageBox::StandardButton of a message box).
using ModalRunner = std::function<int(QDialog& dialog)>;

// The runner in use; the default is the dialog's own exec().
int RunModal(QDialog& dialog);
// Installs another runner (an empty one restores the default); answers the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// Message boxes with the tool's fixed texts. The title of the error and information boxes
// is the application's name, as the framework gives it.
void ShowErrorBox(QWidget* owner, const QString& text);
void ShowInformationBox(QWidget* owner, const QString& text);
// Yes, No or Cancel; the text is also the title.
QMessageBox::StandardButton AskYesNoCancel(QWidget* owner, const QString& text);

}  // namespace admin
