// TFMain's way to the firmware window.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "admin/qt/modal_dialogs.h"
#include "admin/qt/main_window.h"
#include "admin/qt/port_combo_box.h"
#include "admin/qt/firmware_window.h"

namespace admin {

void TFMain::Button4Click() {
  // Saved first, changed or not; a save that fails keeps the firmware window closed.
  if (!ButtonApplyClick()) return;
  UploadWindowSetup setup;
  // Read when an upload starts, not when the window opens.
  setup.fields = [this] {
    return UploadFieldTexts{RadioEthernet->isChecked(), ComboBoxComPorts->currentText(),
                            ComboBoxBaudRate->currentText(), EditEthernet->text(), ComboBoxTcpPort->currentText()};
  };
  setup.toolConfigPath = setup_.toolConfigPath;  // the key of encoded files
  TFormUpload form(this, std::move(setup));
  RunModal(form);
}  // destroyed when it closes

}  // namespace admin
