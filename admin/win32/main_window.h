#pragma once
// The tool's main window on the window API: the display list on the left, the record
// editor, the connection tests and the message log on the right, the tray icon and the
// update message. Every rule lives in MainWindowModel; this class maps the controls to the
// model's calls and shows the model's state.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "admin/core/main_window_model.h"
#include "admin/win32/fonts.h"
#include "admin/win32/password_dialog.h"
#include "admin/win32/system_clock.h"
#include "admin/win32/tray_icon.h"
#include "admin/win32/win32_message_boxes.h"
#include "admin/win32/window.h"
#include "platform/notify.h"

namespace admin::win32 {

struct MainWindowOptions {
  std::string settingsPath;    // the settings.ini the tool edits
  DriverApi driver;
  std::string toolConfigPath;  // DisplayAdmin.conf; empty: the one beside the program
  // Ends the program's message loop (PostQuitMessage unless given).
  std::function<void()> quit;
};

// The colour of a log entry.
COLORREF LogColorValue(LogColor color);

class MainWindow : public Window, private MainWindowView {
 public:
  explicit MainWindow(MainWindowOptions options);
  ~MainWindow() override;

  MainWindowModel& Model() { return model_; }
  PasswordDialog& Password() { return *passwordDialog_; }
  // Whether the shell took the tray icon.
  bool TrayShown() const { return tray_.Shown(); }
  bool StartsHidden() const { return model_.StartsHidden(tray_.Shown()); }
  bool EndRequested() const { return model_.EndRequested(); }
  // Shows the window maximised and brings it up. On hidden -> shown the showing steps (the
  // password at the first showing, the settings) run first; the window stays unmapped when
  // they end the program.
  void ShowAndActivate();
  // The hidden application window the update message must be addressed to.
  HWND ApplicationWindow() const { return static_cast<HWND>(updateMessage_.ApplicationWindow()); }
  // Reads what the update message's queue has taken (after every message of a loop).
  void ReadUpdateMessages();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The controls and their arrangement (main_window_layout.cpp).
  void CreateControls();
  void CreateEditorControls();
  void CreateTestControls();
  void Layout();
  void LayoutPages(const RECT& page);
  void ShowPage(int page);
  // Every control to the model's call (main_window_controls.cpp).
  void Command(int id, int code, HWND control);
  LRESULT Notify(const NMHDR& header);
  void ListSerialPorts();
  int DisplayListSelection() const;
  LRESULT ControlColour(HDC dc, HWND control);
  // The smallest the window may be.
  static SIZE MinimumSize();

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
  FontHandle windowFont_;
  FontHandle listFont_;
  FontHandle hintFont_;
  FontHandle logFont_;
  FontHandle linkFont_;
  HIMAGELIST toolPictures_ = nullptr;
  HICON searchIcon_ = nullptr;
  Win32MessageBoxes boxes_;
  SystemClock clock_;
  std::unique_ptr<PasswordDialog> passwordDialog_;
  MainWindowModel model_;
  TrayIcon tray_;
  platform::NotifyReceiver updateMessage_;
  bool updatingControls_ = false;  // the shell itself sets a control: no call back into the model
  bool showingSteps_ = false;      // the showing steps run (the password may be asked)
  int page_ = 0;
  bool ended_ = false;
};

}  // namespace admin::win32
