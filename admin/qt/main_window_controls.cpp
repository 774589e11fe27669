// Every control of the main window to the model's call.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

#include "admin/qt/link_label.h"
#include "admin/qt/main_window.h"
#include "admin/qt/port_combo_box.h"

namespace admin {

void MainWindow::ConnectControls() {
  QObject::connect(displayList, &QTableWidget::itemSelectionChanged, this,
                   [this] { model_.SelectRow(DisplayListSelection()); });
  QObject::connect(addDisplayButton, &QToolButton::clicked, this, [this] { model_.AddDisplay(); });
  QObject::connect(removeDisplayButton, &QToolButton::clicked, this, [this] { model_.RemoveDisplay(); });
  QObject::connect(saveButton, &QPushButton::clicked, this, [this] { model_.SaveSettings(); });
  QObject::connect(closeButton, &QPushButton::clicked, this, [this] { close(); });

  QObject::connect(numberEdit, &QLineEdit::textChanged, this,
                   [this](const QString& text) { model_.EditNumber(text.toStdString()); });
  QObject::connect(serialPortCombo, &QComboBox::editTextChanged, this,
                   [this](const QString& text) { model_.EditSerialPort(text.toStdString()); });
  QObject::connect(hostEdit, &QLineEdit::textChanged, this,
                   [this](const QString& text) { model_.EditHost(text.toStdString()); });
  QObject::connect(baudRateCombo, &QComboBox::editTextChanged, this,
                   [this](const QString& text) { model_.EditBaudRate(text.toStdString()); });
  QObject::connect(tcpPortCombo, &QComboBox::editTextChanged, this,
                   [this](const QString& text) { model_.EditTcpPort(text.toStdString()); });
  QObject::connect(modelCombo, &QComboBox::currentIndexChanged, this, [this](int index) { model_.ChooseModel(index); });
  QObject::connect(keepConnectionCheck, &QCheckBox::clicked, this, [this](bool keep) { model_.SetKeepConnection(keep); });
  // One of the two always changes with the other; one signal is enough.
  QObject::connect(serialPortRadio, &QRadioButton::toggled, this,
                   [this](bool serial) { model_.ChooseLinkKind(serial ? settings_ini::LinkKind::Serial : settings_ini::LinkKind::Tcp); });
  QObject::connect(wrapByLinesRadio, &QRadioButton::toggled, this,
                   [this](bool byLines) { model_.ChooseWrapByLines(byLines); });
  serialPortCombo->onDropDown = [this] { ListSerialPorts(); };
  QObject::connect(hostSearchAction, &QAction::triggered, this, [this] { model_.ChooseHostFromSearch(); });

  QObject::connect(sendTextButton, &QPushButton::clicked, this,
                   [this] { model_.SendTypedText(testTextEdit->toPlainText().toStdString()); });
  QObject::connect(sendTimeButton, &QPushButton::clicked, this, [this] { model_.SendCurrentTime(); });
  QObject::connect(setupHintButton, &QPushButton::clicked, this, [this] { model_.ShowSetupHint(); });
  clearLogLabel->onClick = [this] { model_.ClearLog(); };
  QObject::connect(loadFirmwareButton, &QPushButton::clicked, this, [this] { model_.OpenFirmwareWindow(); });
  QObject::connect(passwordButton, &QPushButton::clicked, this, [this] { model_.ProtectSettingsWithPassword(); });
}

void MainWindow::ListSerialPorts() {
  const auto ports = model_.SerialPortItems();
  if (!ports) return;  // the list stays as it was; a name can always be typed
  const QSignalBlocker blocker(serialPortCombo);
  const QString text = serialPortCombo->currentText();
  serialPortCombo->clear();
  for (const std::string& port : *ports) serialPortCombo->addItem(QString::fromStdString(port));
  serialPortCombo->setEditText(text);
}

}  // namespace admin
