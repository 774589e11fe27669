#include "admin/qt/qt_message_boxes.h"

#include <QString>

#include "admin/qt/modal_dialogs.h"

namespace admin {

void QtMessageBoxes::ShowError(const std::string& text) { ShowErrorBox(owner_, QString::fromStdString(text)); }

void QtMessageBoxes::ShowInformation(const std::string& text) {
  ShowInformationBox(owner_, QString::fromStdString(text));
}

MessageBoxes::Answer QtMessageBoxes::AskYesNoCancel(const std::string& text) {
  switch (admin::AskYesNoCancel(owner_, QString::fromStdString(text))) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

}  // namespace admin
