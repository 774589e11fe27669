// Every control of the main window to the model's call.
#include <windows.h>
#include <commctrl.h>

#include "admin/win32/control_ids.h"
#include "admin/win32/main_window.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {

std::string Text(HWND control) { return Utf8(ControlText(control)); }

// The text of the item a combo box's list has just chosen (its field changes only after).
std::string ChosenItemText(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return Text(combo);
  return Utf8(ComboItemText(combo, static_cast<int>(index)));
}

}  // namespace

void MainWindow::Command(int id, int code, HWND control) {
  switch (id) {
    case kAddDisplayButton: model_.AddDisplay(); return;
    case kRemoveDisplayButton: model_.RemoveDisplay(); return;
    case kSaveButton: model_.SaveSettings(); return;
    case kCloseButton: SendMessageW(Handle(), WM_CLOSE, 0, 0); return;
    case kSendTextButton: model_.SendTypedText(Text(Control(kTestTextEdit))); return;
    case kSendTimeButton: model_.SendCurrentTime(); return;
    case kSetupHintButton: model_.ShowSetupHint(); return;
    case kLoadFirmwareButton: model_.OpenFirmwareWindow(); return;
    case kPasswordButton: model_.ProtectSettingsWithPassword(); return;
    case kHostSearchButton: model_.ChooseHostFromSearch(); return;
    case kClearLogLabel:
      if (code == STN_CLICKED) model_.ClearLog();
      return;
    case kSerialPortRadio:
    case kEthernetRadio:
      // A click on the radio button that is not chosen yet chooses the other connection.
      if (code == BN_CLICKED && SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED)
        model_.ChooseLinkKind(id == kSerialPortRadio ? settings_ini::LinkKind::Serial : settings_ini::LinkKind::Tcp);
      return;
    case kKeepConnectionCheck:
      if (code == BN_CLICKED) model_.SetKeepConnection(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
      return;
    case kNumberEdit:
      if (code == EN_CHANGE) model_.EditNumber(Text(control));
      return;
    case kHostEdit:
      if (code == EN_CHANGE) model_.EditHost(Text(control));
      return;
    case kModelCombo:
      if (code == CBN_SELCHANGE) model_.ChooseModel(static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)));
      return;
    case kSerialPortCombo:
    case kBaudRateCombo:
    case kTcpPortCombo: {
      std::string text;
      if (code == CBN_EDITCHANGE) text = Text(control);
      else if (code == CBN_SELCHANGE) text = ChosenItemText(control);
      else if (code == CBN_DROPDOWN && id == kSerialPortCombo) ListSerialPorts();
      if (code != CBN_EDITCHANGE && code != CBN_SELCHANGE) return;
      if (id == kSerialPortCombo) model_.EditSerialPort(text);
      else if (id == kBaudRateCombo) model_.EditBaudRate(text);
      else model_.EditTcpPort(text);
      return;
    }
    default:
      return;
  }
}

LRESULT MainWindow::Notify(const NMHDR& header) {
  if (header.idFrom == kDisplayList && header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    const bool selectionChanged = (change.uChanged & LVIF_STATE) != 0 &&
                                  ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0;
    if (selectionChanged && !updatingControls_) model_.SelectRow(DisplayListSelection());
  } else if (header.idFrom == kPages && header.code == TCN_SELCHANGE) {
    ShowPage(static_cast<int>(SendMessageW(Control(kPages), TCM_GETCURSEL, 0, 0)));
  }
  return 0;
}

void MainWindow::ListSerialPorts() {
  const auto ports = model_.SerialPortItems();
  if (!ports) return;  // the list stays as it was; a name can always be typed
  HWND combo = Control(kSerialPortCombo);
  const std::wstring text = ControlText(combo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& port : *ports)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(port).c_str()));
  // The text in the field stays.
  SetControlText(combo, text);
}

}  // namespace admin::win32
