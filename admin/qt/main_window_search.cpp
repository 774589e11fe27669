// TFMain's button inside the host field: the converter search, whose address field
// becomes the display's host.
#include <QLineEdit>
#include <memory>

#include "admin/qt/modal_dialogs.h"
#include "admin/qt/converter_search_window.h"
#include "admin/qt/main_window.h"

namespace admin {

void TFMain::EditEthernetRightButtonClick() {
  ToolConfig config = setup_.toolConfigPath.empty() ? ToolConfig::LoadBesideProgram()
                                                    : ToolConfig::Load(setup_.toolConfigPath);
  // A new window for every search, gone again however it was closed.
  auto search = std::make_unique<discovery::TFFindEthernet>(this, std::move(config));
  if (RunModal(*search) != QDialog::Accepted) return;
  // Only the address: the TCP port stays as it is. The change event marks the edit unsaved.
  EditEthernet->setText(search->EditIP->text());
}

}  // namespace admin
