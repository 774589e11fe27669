#pragma once
// What the firmware window tests share besides the firmware file: the answer that picks a
// file in the file dialog.
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <string>

#include "admin/qt/firmware_window.h"
#include "tests/admin/core/firmware_fixture.h"
#include "tests/admin/qt/main_window_fixture.h"

namespace upload_testing {

using namespace firmware_testing;

// Picks `path` in the file dialog, as a user who typed it and pressed Open.
inline gui_testing::DialogScript::Answer ChooseFile(const std::string& path) {
  return [path](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files) {
      ADD_FAILURE() << "not the file dialog: " << dialog.objectName().toStdString();
      return int(QDialog::Rejected);
    }
    files->selectFile(QString::fromStdString(path));
    return int(QDialog::Accepted);
  };
}

}  // namespace upload_testing
