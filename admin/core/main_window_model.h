#pragma once
// The main window without a window: the display records and the record editor's fields,
// what each change of a field does, the unsaved-changes flag and the loading guard, the
// save and the reload with vr1, add and remove, the connection tests and the message log,
// the update message, the password at the first showing and the question on closing.
// A shell shows its state through MainWindowView and calls it for every control.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/core/connection_test.h"
#include "admin/core/display_list.h"
#include "admin/core/driver_api.h"
#include "admin/core/firmware_window_model.h"
#include "admin/core/local_clock.h"
#include "admin/core/message_boxes.h"
#include "admin/core/password_dialog_model.h"
#include "admin/core/password_store.h"
#include "platform/profile.h"

namespace admin {

inline constexpr char kDesignCaption[] = "Адиминистирование драйвера индикатора клиента  (админ.версия: 1.0.2) ";
inline constexpr char kVersionPrefix[] = "Версия драйвера: ";
inline constexpr char kSaveQuestion[] = "Сохранить изменения?";
inline constexpr char kAddDisplayHint[] = "Добавьте Индикатор в список слева";
inline constexpr char kChooseDisplayHint[] = "Выберите Индикатор в списке слева";
// The test text at start: three lines.
inline constexpr const char* kInitialTestLines[] = {"Товар тест", "1х2.34", "567.89"};
// The model list: the index is fType.
inline constexpr const char* kDisplayModels[] = {"0:  ZET-CD-20-2 (2 ряда по 20 символов)"};
inline constexpr const char* kBaudRateItems[] = {"1200", "2400", "4800", "9600", "19200"};
inline constexpr const char* kTcpPortItems[] = {"20108"};
inline constexpr int kMostTypedNumberDigits = 5;
inline constexpr int kMostTypedFieldCharacters = 7;  // speed and TCP port
// The window's designed sizes in pixels.
inline constexpr int kMainWindowMinimumWidth = 800;
inline constexpr int kMainWindowMinimumHeight = 600;
inline constexpr int kLeftColumnWidth = 293;  // the tool bar over the display list
inline constexpr int kNumberColumnWidth = 45;
inline constexpr int kDisplayColumnWidth = 220;
inline constexpr int kStatusPanelWidths[] = {250, 300, 50};

// What the editing controls show for a record: its fields as the controls' texts, no model
// selected for a model outside the list.
EditorFields EditorFieldsOf(const TVesInfo& record);

// What the model needs of the main window.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  // The rows of the display list (count and texts) and which one is selected.
  virtual void ShowRows() = 0;
  // The texts of one row.
  virtual void ShowRow(int row) = 0;
  // The selected row, the hint strip and whether the pages show.
  virtual void ShowSelection() = 0;
  // The editor's fields from Editor(). The model holds its loading guard meanwhile, so
  // the change events that filling the controls causes write nothing back.
  virtual void ShowEditor() = 0;
  // Which connection fields are enabled (SerialFieldsEnabled()).
  virtual void ShowConnectionKind() = 0;
  // The caption and the status bar's first panel.
  virtual void ShowCaption() = 0;
  virtual void LogCleared() = 0;
  virtual void LogAppended(const LogEntry& entry) = 0;
  // The first page, "Подключение и тестирование индикатора клиента", becomes the active one.
  virtual void ShowFirstPage() = 0;
  virtual void FocusDisplayList() = 0;
  // The converter search window, modal, created for this and destroyed when it closes; the
  // text of its address field when it closed with OK.
  virtual std::optional<std::string> RunConverterSearch() = 0;
  // The firmware window, modal, created for this and destroyed when it closes.
  virtual void RunFirmwareWindow() = 0;
  // The start-up password check failed: the program ends, nothing loaded, nothing written.
  virtual void EndProgram() = 0;
};

struct MainWindowSetup {
  std::string settingsPath;  // the settings.ini the tool edits
  DriverApi driver;
  // The system's serial ports (platform::SerialPortNames unless given).
  std::function<std::optional<std::vector<std::string>>()> serialPorts;
  // The port a new display proposes (platform::FirstSerialPort unless given).
  FirstSerialPortSource firstSerialPort = {};
};

class MainWindowModel {
 public:
  MainWindowModel(MainWindowSetup setup, MainWindowView& view, MessageBoxes& boxes, const LocalClock& clock,
                  PasswordDialogView& passwordDialog);

  // Once the window and its controls exist: reads the stored password, clears the log and
  // loads the settings.
  void Create();
  // Each time the window goes from hidden to shown: clears the log, asks the password the
  // first time one is set, loads the settings again and shows the first page.
  void Shown();
  // ActivSeen is set and the desktop has a tray to come back from: start hidden. Without a
  // tray the window is shown anyway, so that it can never be out of reach.
  bool StartsHidden(bool trayAvailable) const { return activSeen_ && trayAvailable; }
  // The start-up password check ended the program.
  bool EndRequested() const { return endRequested_; }
  // "Закрыть" or the close box: true when the window may close. With unsaved changes the
  // user is asked; "Yes" saves, and a failed save keeps the window open.
  bool CloseRequested();

  // Reads settings.ini into the rows, reloads the driver and shows its version.
  void LoadSettings();
  // A row of the display list chosen (-1: none); its record goes into the editor.
  void SelectRow(int row);
  void AddDisplay();
  void RemoveDisplay();
  // "Сохранить": true when the file was written (then the driver rereads it).
  bool SaveSettings();

  // The editor's controls, each applied to the selected record at once.
  void EditNumber(const std::string& text);
  void ChooseModel(int index);
  void ChooseLinkKind(settings_ini::LinkKind linkKind);
  void EditSerialPort(const std::string& text);
  void EditHost(const std::string& text);
  void EditBaudRate(const std::string& text);
  void EditTcpPort(const std::string& text);
  void SetKeepConnection(bool keep);
  void ChooseWrapByLines(bool byLines);
  // The items of the serial port list as it drops down; nothing when the system's list
  // cannot be read (the list keeps what it has; a name can always be typed).
  std::optional<std::vector<std::string>> SerialPortItems() const;
  // The button inside the host field: the converter search, whose address becomes the host.
  void ChooseHostFromSearch();
  // "Загрузить прошивку...": saved first, changed or not; a failed save opens nothing.
  void OpenFirmwareWindow();

  // "Отправить строку": the test text (lines joined with CR LF) to the selected display.
  void SendTypedText(const std::string& text);
  // "Отправить текущее время".
  void SendCurrentTime();
  // "Что нужно настроить в индикаторе".
  void ShowSetupHint();
  // "Очистить окно сообщений".
  void ClearLog();
  // Appends one coloured entry to the message log.
  void AddText(const std::string& text, LogColor color);
  // The update message: weight and price, logged in green.
  void UpdateMessageReceived(uint32_t wParam, int32_t lParam);
  // "Защитить настройки паролем": asked twice and stored at once.
  void ProtectSettingsWithPassword();

  const DisplayList& Displays() const { return list_; }
  int SelectedRow() const { return selected_; }
  const EditorFields& Editor() const { return fields_; }
  bool Loading() const { return loading_; }
  bool Unsaved() const { return list_.Unsaved(); }
  bool PagesShown() const { return selected_ >= 0; }
  // The red hint of the strip above the pages; empty while a row is selected.
  std::string HintText() const;
  bool SerialFieldsEnabled() const { return fields_.linkKind == settings_ini::LinkKind::Serial; }
  const std::string& VersionText() const { return versionText_; }
  std::string Caption() const { return std::string(kDesignCaption) + " " + versionText_; }
  const std::vector<LogEntry>& Log() const { return log_; }
  // The connection fields as the firmware upload reads them.
  ConnectionFieldTexts ConnectionFields() const;
  const std::string& SettingsPath() const { return settings_.Path(); }

 private:
  class LoadingScope;

  // Copies the editor's fields into the selected record; false when a number did not
  // convert (the error box has been shown).
  bool ApplyEditor();
  void ShowSelectedRecord();
  void ShowVersion();
  void SendTestText(const std::string& text);
  void ShowFileWriteError(const std::string& error);
  bool StorePassword(const std::string& password);

  MainWindowSetup setup_;
  MainWindowView& view_;
  MessageBoxes& boxes_;
  const LocalClock& clock_;
  PasswordDialogModel password_;
  platform::ProfileFile settings_;
  DisplayList list_;
  EditorFields fields_;
  int selected_ = -1;
  bool activSeen_ = false;
  bool seenOnTop_ = false;
  bool passwordPending_ = true;  // until the password has been entered once in this run
  StoredPassword storedPassword_;
  bool loading_ = false;  // the loading guard: controls are being filled from a record
  bool endRequested_ = false;
  std::string versionText_ = std::string(kVersionPrefix) + "0";
  std::vector<LogEntry> log_;
};

}  // namespace admin
