#pragma once
// What the tests of the window API shell share. They run under Wine, in the test program's
// own process, beside the driver and the link library (bound through the import table, as
// DisplayAdmin.exe binds them): a script that answers the modal boxes and windows through
// the shell's dialog seam, the windows' controls driven by their identifiers with window
// messages, and the peers the Linux side started, named by environment variables.
#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "admin/win32/dialog_seam.h"
#include "admin/win32/main_window.h"
#include "admin/win32/modal_window.h"

namespace shell_testing {

using admin::win32::MainWindow;
using admin::win32::ModalWindow;

// One box or window that came up, as the user saw it.
struct Shown {
  enum class Kind { Box, File, Window };
  Kind kind = Kind::Box;
  std::wstring title;
  std::wstring text;
  UINT type = 0;          // a box's buttons and icon
  std::wstring filter;    // the file dialog's filter
  DWORD flags = 0;        // the file dialog's options
  HWND window = nullptr;  // a modal window
};

// Answers what comes up in the order it comes; anything unexpected fails the test and is cancelled.
class ScriptedDialogs : public admin::win32::DialogSeam {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  // The next box is answered with this button.
  void Button(int button);
  // The next file dialog gives this path (nothing: cancelled).
  void File(std::optional<std::wstring> path);
  // The next modal window is driven by `drive`; it must have finished when `drive` returns.
  void Window(std::function<void(ModalWindow&)> drive);
  size_t Pending() const { return answers_.size(); }

  std::vector<Shown> shown;

  int ShowMessageBox(const admin::win32::MessageBoxRequest& request) override;
  std::optional<std::wstring> ChooseFile(const admin::win32::FileOpenRequest& request) override;
  void RunModal(ModalWindow& window) override;

 private:
  struct Answer {
    Shown::Kind kind;
    int button = IDCANCEL;
    std::optional<std::wstring> file;
    std::function<void(ModalWindow&)> drive;
  };
  bool Next(Shown::Kind kind, Answer& answer);

  std::deque<Answer> answers_;
  admin::win32::DialogSeam* previous_;
};

// Controls, driven the way the user's actions reach the window.
void Click(HWND window, int id);
// Types into an edit field, or into the field of a combo box.
void Type(HWND window, int id, const std::wstring& text);
// A click on a check box: its state flips, then its parent hears of the click.
void Toggle(HWND window, int id);
// Chooses an item of a combo box's list.
void ChooseItem(HWND window, int id, int index);
std::wstring Text(HWND window, int id);
bool Checked(HWND window, int id);
bool Visible(HWND window, int id);
bool Enabled(HWND window, int id);
std::vector<std::wstring> ComboItems(HWND window, int id);
// The rows of a report-style list view, each with its columns' texts.
std::vector<std::vector<std::wstring>> ListRows(HWND list);
// The columns of a report-style list view: each one's title and width.
std::vector<std::pair<std::wstring, int>> ListColumns(HWND list);
// Chooses a row of a list view (-1: none), as a click on it does.
void ChooseRow(HWND list, int row);
int ChosenRow(HWND list);

// A paragraph of the rich-edit log with the colour of its first character.
struct LogLine {
  std::wstring text;
  COLORREF color = 0;
};
std::vector<LogLine> LogLines(HWND log);

// With VORLAN_TEST_SCREENSHOTS naming a folder, asks the Linux side for a picture of what the
// virtual screen shows of `window` (`name`.png there) and handles messages until it is taken;
// nothing otherwise.
void Snapshot(HWND window, const char* name);
// The same, `ms` milliseconds from now, while the messages are handled (during an upload).
void SnapshotLater(HWND window, const char* name, unsigned ms);

// Handles the messages that wait, for up to `ms` milliseconds or until `done`.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);

// The directory of this test program (the driver and settings.ini lie there).
std::wstring ProgramDir();
std::string ProgramDirUtf8();
// An environment variable the Linux side set for the test; empty when missing.
std::string Environment(const char* name);
// A file's bytes (paths may be Z:\ paths of the Linux side).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The main window over settings.ini beside the program and the driver loaded with it.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // settings.ini beside the program, unless a test names another file.
  std::string SettingsPath() const {
    return settingsPath_.empty() ? ProgramDirUtf8() + "\\settings.ini" : settingsPath_;
  }
  void WriteSettings(const std::string& bytes) const { WriteBytes(SettingsPath(), bytes); }
  std::string ReadSettings() const { return ReadBytes(SettingsPath()); }

  std::unique_ptr<MainWindow> MakeWindow();
  // Made and shown, the showing steps done.
  std::unique_ptr<MainWindow> ShownWindow();

  ScriptedDialogs dialogs_;
  int quitCalls_ = 0;
  std::string settingsPath_;
};

}  // namespace shell_testing
