#pragma once
// TFMain, the tool's one window: the display list on the left, the record editor, the
// connection tests and the message log on the right, the tray icon, and the update
// message. The rules live in the cores (display_list, connection_test, update_message);
// this class only moves values between them and the widgets.
#include <QColor>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <memory>
#include <string>

#include "admin/core/connection_test.h"
#include "admin/core/display_list.h"
#include "admin/core/driver_api.h"
#include "admin/core/password_store.h"
#include "platform/notify.h"
#include "platform/profile.h"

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

class TFPass;
class TPortComboBox;

inline constexpr char kCaptionMainF[] = "Адиминистирование драйвера индикатора клиента  (админ.версия: 1.0.2) ";
inline constexpr char kSaveQuestion[] = "Сохранить изменения?";

struct MainWindowSetup {
  std::string settingsPath;  // the settings.ini the tool edits
  DriverApi driver;
  bool trayAvailable = false;  // whether the desktop shows tray icons
  std::string toolConfigPath;  // DisplayAdmin.conf; empty: the one beside the program
};

QColor LogColorValue(LogColor color);

class TFMain : public QMainWindow {
 public:
  explicit TFMain(const MainWindowSetup& setup);  // FormCreate
  ~TFMain() override;                              // FormDestroy

  // ActivSeen is set and the desktop has a tray to come back from: start hidden. Without a
  // tray the window is shown anyway, so that it can never be unreachable.
  bool StartsHidden() const { return ifActivSeen && setup_.trayAvailable; }
  // The start-up password check ended the program.
  bool EndRequested() const { return endRequested_; }
  bool Unsaved() const { return list_.Unsaved(); }
  const DisplayList& Displays() const { return list_; }
  QSystemTrayIcon* TrayIcon() const { return trayIcon_.get(); }
  // The row selected in ListScales, or -1.
  int SelectedRow() const;

  // Appends one coloured entry to the message log.
  void AddText(const QString& str, LogColor color);
  // The tray icon's click: left button shows the window and brings it up.
  void TrayIconMessage(QSystemTrayIcon::ActivationReason reason);
  // Save ("Сохранить"); true when the file was written.
  bool ButtonApplyClick();

  void setVisible(bool visible) override;

  // The widgets, named as the tool's forms name them; tests find them by object name too.
  QTableWidget* ListScales = nullptr;
  QToolButton* ToolButton1 = nullptr;  // "Добавить"
  QToolButton* ToolButton2 = nullptr;  // "Удалить"
  QLabel* Panel5 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLineEdit* LabeledEditNum = nullptr;
  QComboBox* ComboBoxVesType = nullptr;
  QLabel* LabelTextOnDisplay = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Переносить по символам"
  QRadioButton* RadioButton2 = nullptr;  // "Переносить по строкам"
  QRadioButton* RadioComPort = nullptr;
  QRadioButton* RadioEthernet = nullptr;
  TPortComboBox* ComboBoxComPorts = nullptr;
  QComboBox* ComboBoxBaudRate = nullptr;
  QLineEdit* EditEthernet = nullptr;
  QAction* EditEthernetRightButton = nullptr;  // the button inside the host field: converter search
  QComboBox* ComboBoxTcpPort = nullptr;
  QCheckBox* CheckBoxLeaveConnect = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Button5 = nullptr;  // "Отправить строку"
  QPushButton* Button3 = nullptr;  // "Отправить текущее время"
  QPushButton* Button7 = nullptr;  // "Что нужно настроить в индикаторе"
  QPushButton* ButtonSourceCode = nullptr;
  QTextEdit* RichEdit1 = nullptr;
  QLabel* Label5 = nullptr;        // "Очистить окно сообщений"
  QPushButton* Button4 = nullptr;  // "Загрузить прошивку..."
  QPushButton* Button12 = nullptr; // "Защитить настройки паролем"
  QPushButton* ButtonClose = nullptr;
  QPushButton* ButtonApply = nullptr;
  QLabel* StatusPanels[3] = {};

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery

 private:
  void CreateWidgets();
  QWidget* CreateLeftColumn();
  QWidget* CreateEditorTab();
  QWidget* CreateConnectionGroup();
  QWidget* CreateTestGroup();
  QWidget* CreateServiceTab();
  QWidget* CreateBottomBar();
  void CreateStatusBar();
  void ConnectHandlers();
  void CreateTrayIcon();
  void OpenUpdateMessage();

  void FormShow();
  void LoadSettings();
  void ShowVersion();
  void ListScalesChange();
  // False when a number field did not convert (the error box has been shown).
  bool ApplyPosNow();
  void UpdatePanelVisible();
  void EnableConnectionFields();
  void RadioComPortClick();
  void ToolButton1Click();
  void ToolButton2Click();
  void ListSerialPorts();
  void SetRowTexts(int row);
  void SendTestText(const QString& text);
  void Button5Click();
  void Button3Click();
  void Button7Click();
  void Label5Click();
  void Button4Click();  // "Загрузить прошивку...": save, then the firmware window
  void AppMessage();
  // "Защитить настройки паролем": asks twice and stores at once.
  void Button12Click();
  // Writes PN1 alone (the display records are not touched); false after an error box.
  bool StorePassword(const QString& password);
  void ShowFileWriteError(const std::string& error);
  // The button inside the host field: the converter search, whose address becomes the host.
  void EditEthernetRightButtonClick();

  MainWindowSetup setup_;
  platform::ProfileFile settings_;
  DisplayList list_;
  QString captionMainF_;
  bool ifActivSeen = false;
  bool ifSeenOnTop = false;
  bool ifFirstPass = true;
  StoredPassword mPass;
  bool loading_ = false;  // the loading guard: controls are being filled from a record
  bool endRequested_ = false;
  std::unique_ptr<TFPass> pass_;
  std::unique_ptr<QSystemTrayIcon> trayIcon_;
  platform::NotifyReceiver updateMessage_;
  QSocketNotifier* updateNotifier_ = nullptr;
};

}  // namespace admin
