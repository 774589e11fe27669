// TFMain's display list editor: the rows, the record editor and the save.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "admin/qt/modal_dialogs.h"
#include "admin/qt/main_window.h"
#include "admin/serial_port_list.h"
#include "admin/qt/port_combo_box.h"

namespace admin {

namespace {

// Clears the loading guard on every way out.
class GuardScope {
 public:
  explicit GuardScope(bool& guard) : guard_(guard) { guard_ = true; }
  ~GuardScope() { guard_ = false; }

 private:
  bool& guard_;
};

QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TFMain::ConnectHandlers() {
  QObject::connect(ListScales, &QTableWidget::itemSelectionChanged, this, [this] { ListScalesChange(); });
  QObject::connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
  QObject::connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
  QObject::connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
  QObject::connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });

  auto apply = [this] { ApplyPosNow(); };
  QObject::connect(LabeledEditNum, &QLineEdit::textChanged, this, apply);
  QObject::connect(ComboBoxComPorts, &QComboBox::editTextChanged, this, apply);
  QObject::connect(EditEthernet, &QLineEdit::textChanged, this, apply);
  QObject::connect(ComboBoxBaudRate, &QComboBox::editTextChanged, this, apply);
  QObject::connect(ComboBoxTcpPort, &QComboBox::editTextChanged, this, apply);
  QObject::connect(ComboBoxVesType, &QComboBox::currentIndexChanged, this, apply);
  QObject::connect(CheckBoxLeaveConnect, &QCheckBox::clicked, this, apply);
  // One of the two always changes with the other; one signal is enough.
  QObject::connect(RadioComPort, &QRadioButton::toggled, this, [this] { RadioComPortClick(); });
  ComboBoxComPorts->onDropDown = [this] { ListSerialPorts(); };

  QObject::connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  QObject::connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  QObject::connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
  QObject::connect(EditEthernetRightButton, &QAction::triggered, this, [this] { EditEthernetRightButtonClick(); });
}

int TFMain::SelectedRow() const {
  const auto rows = ListScales->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TFMain::LoadSettings() {
  std::string error;
  if (!settings_.Reload(error))
    ShowErrorBox(this, QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                           .arg(FromUtf8(settings_.Path()), FromUtf8(error)));
  const GlobalFlags flags = list_.Load(settings_.Content());
  ifActivSeen = flags.activSeen;
  ifSeenOnTop = flags.seenOnTop;
  if (setup_.driver.vr1) setup_.driver.vr1();

  {
    // Rebuilding the rows changes the selection; the records are not touched by that.
    const QSignalBlocker blocker(ListScales);
    ListScales->clearSelection();
    ListScales->setRowCount(0);
    ListScales->setRowCount(list_.Rows());
    for (int row = 0; row < list_.Rows(); ++row) SetRowTexts(row);
  }
  EnableConnectionFields();
  ShowVersion();
  if (list_.Rows() > 0) ListScales->selectRow(0);
  else ListScalesChange();
  UpdatePanelVisible();
}

void TFMain::SetRowTexts(int row) {
  for (int column = 0; column < 2; ++column) {
    if (!ListScales->item(row, column)) ListScales->setItem(row, column, new QTableWidgetItem);
  }
  ListScales->item(row, 0)->setText(FromUtf8(list_.RowNumberText(row)));
  ListScales->item(row, 1)->setText(QString::fromUtf8(kRowCaption));
}

void TFMain::UpdatePanelVisible() {
  const bool selected = SelectedRow() >= 0;
  PageControl1->setVisible(selected);
  if (!selected) {
    QPalette palette = Panel5->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    Panel5->setPalette(palette);
    Panel5->setText(list_.Rows() == 0 ? QStringLiteral("Добавьте Индикатор в список слева")
                                      : QStringLiteral("Выберите Индикатор в списке слева"));
  }
}

void TFMain::ListScalesChange() {
  UpdatePanelVisible();
  const int row = SelectedRow();
  if (row < 0) return;
  GuardScope guard(loading_);
  Panel5->setText(QString());
  Panel5->setPalette(QApplication::palette(Panel5));
  const TVesInfo& r = list_.Record(row);
  LabeledEditNum->setText(QString::number(r.fNum));
  // A model outside the list shows no selection.
  ComboBoxVesType->setCurrentIndex(r.fType < ComboBoxVesType->count() ? r.fType : -1);
  if (r.fIsComPort != 0) RadioComPort->setChecked(true);
  else RadioEthernet->setChecked(true);
  ComboBoxComPorts->setEditText(FromUtf8(r.fComPortName));
  EditEthernet->setText(FromUtf8(r.fHost));
  ComboBoxBaudRate->setEditText(QString::number(r.fComBaudRate));
  ComboBoxTcpPort->setEditText(QString::number(r.fTCPPort));
  CheckBoxLeaveConnect->setChecked(r.fLeaveConnect != 0);
  if (r.fTypeWork == 1) RadioButton2->setChecked(true);
  else RadioButton1->setChecked(true);
}

bool TFMain::ApplyPosNow() {
  const int row = SelectedRow();
  if (row < 0 || loading_) return true;
  EditorFields f;
  f.comPortName = ComboBoxComPorts->currentText().toStdString();
  f.host = EditEthernet->text().toStdString();
  f.modelIndex = ComboBoxVesType->currentIndex();
  f.leaveConnect = CheckBoxLeaveConnect->isChecked();
  f.isComPort = RadioComPort->isChecked();
  f.numText = LabeledEditNum->text().toStdString();
  f.baudRateText = ComboBoxBaudRate->currentText().toStdString();
  f.tcpPortText = ComboBoxTcpPort->currentText().toStdString();
  f.wrapByLines = RadioButton2->isChecked();
  const auto error = list_.Apply(row, f);
  SetRowTexts(row);
  if (!error) return true;
  ShowErrorBox(this, QStringLiteral("\"%1\" не является целым числом").arg(FromUtf8(error->text)));
  return false;
}

void TFMain::EnableConnectionFields() {
  const bool serial = RadioComPort->isChecked();
  const std::pair<QWidget*, bool> fields[] = {
      {ComboBoxComPorts, serial}, {ComboBoxBaudRate, serial}, {EditEthernet, !serial}, {ComboBoxTcpPort, !serial}};
  for (auto [field, enabled] : fields) {
    field->setEnabled(enabled);
    // Enabled fields on the window background, disabled ones on the button face.
    QPalette palette = field->palette();
    const QColor base = enabled ? QApplication::palette().color(QPalette::Base)
                                : QApplication::palette().color(QPalette::Button);
    palette.setColor(QPalette::Base, base);
    field->setPalette(palette);
  }
}

void TFMain::RadioComPortClick() {
  EnableConnectionFields();
  ApplyPosNow();
}

void TFMain::ToolButton1Click() {
  if (list_.Rows() >= kMostRowsByAdd) return;
  ApplyPosNow();
  const auto row = list_.Add();
  if (!row) return;
  ListScales->setRowCount(list_.Rows());
  SetRowTexts(*row);
  ListScales->selectRow(*row);
  ListScales->setFocus();
}

void TFMain::ToolButton2Click() {
  const int row = SelectedRow();
  if (row < 0) return;
  list_.Remove(row);
  {
    // No row is selected after a removal; the records have already moved down.
    const QSignalBlocker blocker(ListScales);
    ListScales->clearSelection();
    ListScales->removeRow(row);
    ListScales->setCurrentCell(-1, -1);
  }
  ListScalesChange();
}

bool TFMain::ButtonApplyClick() {
  // A field that does not convert stops the save, as it stops the apply.
  if (!ApplyPosNow()) return false;
  std::string error;
  if (!list_.Save(settings_, GlobalFlags{ifActivSeen, ifSeenOnTop}, error)) {
    ShowFileWriteError(error);
    return false;
  }
  if (setup_.driver.vr1) setup_.driver.vr1();
  return true;
}

void TFMain::ShowFileWriteError(const std::string& error) {
  ShowErrorBox(this, QStringLiteral("Ошибка записи в файл \"%1\": %2").arg(FromUtf8(settings_.Path()), FromUtf8(error)));
}

void TFMain::ListSerialPorts() {
  const QStringList ports = SystemSerialPorts();
  // No ports known: the list stays as it was; a name can always be typed.
  if (ports.isEmpty()) return;
  const QSignalBlocker blocker(ComboBoxComPorts);
  const QString text = ComboBoxComPorts->currentText();
  ComboBoxComPorts->clear();
  ComboBoxComPorts->addItems(ports);
  ComboBoxComPorts->setEditText(text);
}

}  // namespace admin
