#pragma once
// The firmware window on Qt: picks a firmware file and writes it into the display. The
// file state, the upload and the deferred close are FirmwareWindowModel's; this class
// maps the controls to its calls and shows its state.
#include <QDialog>
#include <QString>

#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/firmware_window_model.h"
#include "admin/qt/qt_message_boxes.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace admin {

// The filter as the file dialog takes it, "description (pattern pattern)", from the
// "description|pattern;pattern" form.
QString FileDialogFilter(const QString& filter);

class FirmwareWindow : public QDialog, private FirmwareWindowView {
 public:
  FirmwareWindow(QWidget* owner, FirmwareWindowSetup setup);
  ~FirmwareWindow() override;

  FirmwareWindowModel& Model() { return model_; }
  const FirmwareWindowModel& Model() const { return model_; }
  // Whether the link to the display is open.
  bool LinkOpen() const { return link_.HasLink(); }

  void setVisible(bool visible) override;
  // Closing waits while a file is read or an upload runs, and happens when it ends.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateWidgets();

  // FirmwareWindowView.
  void ShowState() override;
  void ProcessPendingEvents() override;
  std::optional<std::string> ChooseFile() override;
  void Close() override;

  QtMessageBoxes boxes_;
  firmware::ZetlcLink link_;  // created with the window; closes any link when it goes
  FirmwareWindowModel model_;

  QFrame* bottomPanel = nullptr;
  QPushButton* closeButton = nullptr;
  QLineEdit* pathEdit = nullptr;
  QLabel* pathLabel = nullptr;
  QPushButton* selectFileButton = nullptr;
  QPushButton* uploadButton = nullptr;
  QLabel* errorLabel = nullptr;
  QCheckBox* fastProgrammingCheck = nullptr;
  QProgressBar* progressBar = nullptr;
};

}  // namespace admin
