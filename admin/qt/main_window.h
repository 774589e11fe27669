#pragma once
// The tool's main window on Qt: the display list on the left, the record editor, the
// connection tests and the message log on the right, the tray icon and the update
// message. Every rule lives in MainWindowModel; this class maps the controls to the
// model's calls and shows the model's state.
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>
#include <string>

#include "admin/core/main_window_model.h"
#include "admin/qt/locale_clock.h"
#include "admin/qt/qt_message_boxes.h"
#include "platform/notify.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSocketNotifier;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QToolButton;

namespace admin {

class LinkLabel;
class PasswordDialog;
class PortComboBox;

struct MainWindowOptions {
  std::string settingsPath;  // the settings.ini the tool edits
  DriverApi driver;
  bool trayAvailable = false;  // whether the desktop shows tray icons
  std::string toolConfigPath;  // DisplayAdmin.conf; empty: the one beside the program
};

QColor LogColorValue(LogColor color);

class MainWindow : public QMainWindow, private MainWindowView {
 public:
  explicit MainWindow(const MainWindowOptions& options);
  ~MainWindow() override;

  MainWindowModel& Model() { return model_; }
  const MainWindowModel& Model() const { return model_; }
  bool StartsHidden() const { return model_.StartsHidden(options_.trayAvailable); }
  bool EndRequested() const { return model_.EndRequested(); }
  QSystemTrayIcon* TrayIcon() const { return trayIcon_.get(); }
  // The tray icon pressed: the left button shows the window and brings it up.
  void TrayIconActivated(QSystemTrayIcon::ActivationReason reason);

  // On hidden -> shown the showing steps (the password at the first showing, the settings)
  // run first; the window stays unmapped when they end the program.
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The widgets and their arrangement (main_window_layout.cpp).
  void CreateWidgets();
  QWidget* CreateLeftColumn();
  QWidget* CreateEditorTab();
  QWidget* CreateConnectionGroup();
  QWidget* CreateTestGroup();
  QWidget* CreateServiceTab();
  QWidget* CreateBottomBar();
  void CreateStatusBar();
  // Every control to the model's call (main_window_wiring.cpp).
  void ConnectControls();
  void CreateTrayIcon();
  void OpenUpdateMessage();
  void ReadUpdateMessages();
  void ListSerialPorts();
  int DisplayListSelection() const;

  // MainWindowView.
  void ShowRows() override;
  void ShowRow(int row) override;
  void ShowSelection() override;
  void ShowEditor() override;
  void ShowConnectionKind() override;
  void ShowCaption() override;
  void LogCleared() override;
  void LogAppended(const LogEntry& entry) override;
  void ShowFirstPage() override;
  void FocusDisplayList() override;
  std::optional<std::string> RunConverterSearch() override;
  void RunFirmwareWindow() override;
  void EndProgram() override;

  MainWindowOptions options_;
  QtMessageBoxes boxes_;
  LocaleClock clock_;
  std::unique_ptr<PasswordDialog> passwordDialog_;
  MainWindowModel model_;

  QTableWidget* displayList = nullptr;
  QToolButton* addDisplayButton = nullptr;
  QToolButton* removeDisplayButton = nullptr;
  QLabel* selectionHint = nullptr;
  QTabWidget* pages = nullptr;
  QLineEdit* numberEdit = nullptr;
  QComboBox* modelCombo = nullptr;
  QLabel* wrappingLabel = nullptr;
  QRadioButton* wrapByCharactersRadio = nullptr;
  QRadioButton* wrapByLinesRadio = nullptr;
  QRadioButton* serialPortRadio = nullptr;
  QRadioButton* ethernetRadio = nullptr;
  PortComboBox* serialPortCombo = nullptr;
  QComboBox* baudRateCombo = nullptr;
  QLineEdit* hostEdit = nullptr;
  QAction* hostSearchAction = nullptr;
  QComboBox* tcpPortCombo = nullptr;
  QCheckBox* keepConnectionCheck = nullptr;
  QPlainTextEdit* testTextEdit = nullptr;
  QPushButton* sendTextButton = nullptr;
  QPushButton* sendTimeButton = nullptr;
  QPushButton* setupHintButton = nullptr;
  QPushButton* sourceCodeButton = nullptr;
  QTextEdit* messageLog = nullptr;
  LinkLabel* clearLogLabel = nullptr;
  QPushButton* loadFirmwareButton = nullptr;
  QPushButton* passwordButton = nullptr;
  QPushButton* closeButton = nullptr;
  QPushButton* saveButton = nullptr;
  QLabel* statusPanels[3] = {};

  std::unique_ptr<QSystemTrayIcon> trayIcon_;
  platform::NotifyReceiver updateMessage_;
  QSocketNotifier* updateNotifier_ = nullptr;
  bool showingSteps_ = false;  // the showing steps run (the password may be asked)
};

}  // namespace admin
