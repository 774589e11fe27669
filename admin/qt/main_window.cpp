// The main window's life (creation, showing, the tray icon, the update message, closing)
// and how it shows the model's state.
#include "admin/qt/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "admin/core/tool_config.h"
#include "admin/core/update_message.h"
#include "admin/core/window_texts.h"
#include "admin/qt/converter_search_window.h"
#include "admin/qt/firmware_window.h"
#include "admin/qt/modal_dialogs.h"
#include "admin/qt/password_dialog.h"
#include "admin/qt/port_combo_box.h"
#include "admin/qt/tool_icons.h"

namespace admin {

namespace {
QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QColor LogColorValue(LogColor color) {
  switch (color) {
    case LogColor::Grey: return QColor(128, 128, 128);
    case LogColor::Green: return QColor(0, 128, 0);
    case LogColor::Red: return QColor(255, 0, 0);
  }
  return Qt::black;
}

MainWindow::MainWindow(const MainWindowOptions& options)
    : options_(options),
      boxes_(this),
      passwordDialog_(std::make_unique<PasswordDialog>()),
      model_(MainWindowSetup{options.settingsPath, options.driver, {}}, *this, boxes_, clock_, *passwordDialog_) {
  setObjectName("mainWindow");
  setWindowTitle(QString::fromUtf8(kDesignCaption));
  CreateWidgets();
  ConnectControls();
  CreateTrayIcon();
  model_.Create();
  OpenUpdateMessage();
}

MainWindow::~MainWindow() {
  // The tray icon goes with the window; the watch ends before its socket closes.
  if (trayIcon_) trayIcon_->hide();
  delete updateNotifier_;
}

void MainWindow::CreateTrayIcon() {
  trayIcon_ = std::make_unique<QSystemTrayIcon>(ApplicationIcon());
  trayIcon_->setToolTip(QString::fromUtf8(kMainWindowTexts.trayTip));
  QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason reason) { TrayIconActivated(reason); });
  if (options_.trayAvailable) trayIcon_->show();
}

void MainWindow::TrayIconActivated(QSystemTrayIcon::ActivationReason reason) {
  // Trigger is the left button; every other press of the icon is ignored.
  if (reason != QSystemTrayIcon::Trigger) return;
  if (!isVisible()) showMaximized();
  raise();
  activateWindow();
}

void MainWindow::OpenUpdateMessage() {
  std::string error;
  if (!updateMessage_.Open(kUpdateMessageName, error)) {
    // The tool works without it; only the values posted by other programs are not shown.
    qWarning("update message not available: %s", error.c_str());
    return;
  }
  updateNotifier_ = new QSocketNotifier(updateMessage_.Descriptor(), QSocketNotifier::Read, this);
  QObject::connect(updateNotifier_, &QSocketNotifier::activated, this, [this] { ReadUpdateMessages(); });
}

void MainWindow::ReadUpdateMessages() {
  for (const platform::NotifyMessage& m : updateMessage_.ReadPending()) model_.UpdateMessageReceived(m.wParam, m.lParam);
}

void MainWindow::setVisible(bool visible) {
  // A press on the tray icon while the password is being asked: the dialog stays in front,
  // and the window comes up once, when the entry was right.
  if (visible && showingSteps_) return;
  // The showing steps belong to hidden -> shown only: a window restored from minimised is
  // still visible and must not reload the records over unsaved edits. They run before the
  // window is mapped, so that nothing of the settings is on the screen before the password.
  if (visible && !isVisible()) {
    showingSteps_ = true;
    model_.Shown();
    showingSteps_ = false;
    if (model_.EndRequested()) return;
  }
  QMainWindow::setVisible(visible);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (model_.CloseRequested()) event->accept();
  else event->ignore();
}

int MainWindow::DisplayListSelection() const {
  const auto rows = displayList->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void MainWindow::ShowRows() {
  const QSignalBlocker blocker(displayList);
  displayList->clearSelection();
  displayList->setRowCount(model_.Displays().Rows());
  for (int row = 0; row < model_.Displays().Rows(); ++row) ShowRow(row);
  if (model_.SelectedRow() >= 0) displayList->selectRow(model_.SelectedRow());
}

void MainWindow::ShowRow(int row) {
  for (int column = 0; column < 2; ++column) {
    if (!displayList->item(row, column)) displayList->setItem(row, column, new QTableWidgetItem);
  }
  displayList->item(row, 0)->setText(FromUtf8(model_.Displays().RowNumberText(row)));
  displayList->item(row, 1)->setText(QString::fromUtf8(kRowCaption));
}

void MainWindow::ShowSelection() {
  {
    const QSignalBlocker blocker(displayList);
    if (model_.SelectedRow() < 0) {
      displayList->clearSelection();
      displayList->setCurrentCell(-1, -1);
    } else if (DisplayListSelection() != model_.SelectedRow()) {
      displayList->selectRow(model_.SelectedRow());
    }
  }
  pages->setVisible(model_.PagesShown());
  QPalette palette = selectionHint->palette();
  palette.setColor(QPalette::WindowText, model_.PagesShown() ? QApplication::palette(selectionHint).color(QPalette::WindowText)
                                                             : QColor(Qt::red));
  selectionHint->setPalette(palette);
  selectionHint->setText(FromUtf8(model_.HintText()));
}

void MainWindow::ShowEditor() {
  const EditorFields& f = model_.Editor();
  numberEdit->setText(FromUtf8(f.numText));
  modelCombo->setCurrentIndex(f.modelIndex < modelCombo->count() ? f.modelIndex : -1);
  if (f.linkKind == settings_ini::LinkKind::Serial) serialPortRadio->setChecked(true);
  else ethernetRadio->setChecked(true);
  serialPortCombo->setEditText(FromUtf8(f.comPortName));
  hostEdit->setText(FromUtf8(f.host));
  baudRateCombo->setEditText(FromUtf8(f.baudRateText));
  tcpPortCombo->setEditText(FromUtf8(f.tcpPortText));
  keepConnectionCheck->setChecked(f.keepConnection);
  if (f.wrapByLines) wrapByLinesRadio->setChecked(true);
  else wrapByCharactersRadio->setChecked(true);
}

void MainWindow::ShowConnectionKind() {
  const bool serial = model_.SerialFieldsEnabled();
  const std::pair<QWidget*, bool> fields[] = {
      {serialPortCombo, serial}, {baudRateCombo, serial}, {hostEdit, !serial}, {tcpPortCombo, !serial}};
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

void MainWindow::ShowCaption() {
  statusPanels[0]->setText(FromUtf8(model_.VersionText()));
  setWindowTitle(FromUtf8(model_.Caption()));
}

void MainWindow::LogCleared() { messageLog->clear(); }

void MainWindow::LogAppended(const LogEntry& entry) {
  QScrollBar* bar = messageLog->verticalScrollBar();
  bar->setValue(bar->maximum());
  QTextCursor cursor(messageLog->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(LogColorValue(entry.color));
  QString text = FromUtf8(entry.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Every entry is a paragraph of its own; its line breaks start further ones in its colour.
  const bool first = messageLog->document()->isEmpty();
  for (int i = 0; i < lines.size(); ++i) {
    if (!first || i > 0) cursor.insertBlock();
    cursor.insertText(lines[i], format);
  }
  bar->setValue(bar->maximum());
}

void MainWindow::ShowFirstPage() { pages->setCurrentIndex(0); }

void MainWindow::FocusDisplayList() { displayList->setFocus(); }

std::optional<std::string> MainWindow::RunConverterSearch() {
  ToolConfig config = options_.toolConfigPath.empty() ? ToolConfig::LoadBesideProgram()
                                                      : ToolConfig::Load(options_.toolConfigPath);
  // A new window for every search, gone again however it was closed.
  auto search = std::make_unique<ConverterSearchWindow>(this, std::move(config));
  if (RunModal(*search) != QDialog::Accepted) return std::nullopt;
  return search->AddressText();
}

void MainWindow::RunFirmwareWindow() {
  FirmwareWindowSetup setup;
  // Read when an upload starts, not when the window opens.
  setup.connectionFields = [this] { return model_.ConnectionFields(); };
  setup.toolConfigPath = options_.toolConfigPath;  // the key of encoded files
  FirmwareWindow window(this, std::move(setup));
  RunModal(window);
}  // destroyed when it closes

void MainWindow::EndProgram() {
  QMainWindow::setVisible(false);
  QCoreApplication::exit(0);
}

}  // namespace admin
