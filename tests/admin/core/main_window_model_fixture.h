#pragma once
// What the main window model's tests share: a window that records what the model asks of
// it (and, like a real one, echoes the filled fields back as change events), message
// boxes and a password dialog that answer from a script, a clock with fixed texts, and
// the model over a settings file beside a private copy of the driver.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/core/main_window_model.h"
#include "tests/admin/core/counted_driver.h"
#include "tests/support/driver_module.h"
#include "tests/support/temp_dir.h"

namespace model_testing {

// One message box as the user saw it.
struct ShownBox {
  enum class Kind { Error, Information, Question };
  Kind kind;
  std::string text;
};

// Answers the questions in order; an unexpected question fails the test and is cancelled.
class ScriptedBoxes : public admin::MessageBoxes {
 public:
  void ShowError(const std::string& text) override { shown.push_back({ShownBox::Kind::Error, text}); }
  void ShowInformation(const std::string& text) override { shown.push_back({ShownBox::Kind::Information, text}); }
  Answer AskYesNoCancel(const std::string& text) override {
    shown.push_back({ShownBox::Kind::Question, text});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return Answer::Cancel;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<Answer> answers;
  std::vector<ShownBox> shown;
};

class FixedClock : public admin::LocalClock {
 public:
  admin::DateTimeTexts Now() const override { return {"01.02.2024", "9:05:07"}; }
};
inline constexpr char kStamp[] = "01.02.2024 9:05:07";

// The password dialog: every showing takes the next scripted entry (none: a cancel) and
// notes the prompt it was shown with.
class ScriptedPasswordDialog : public admin::PasswordDialogView {
 public:
  void ShowPrompt(const std::string& text) override { prompt = text; }
  std::optional<std::string> AskModal() override {
    asked.push_back(prompt);
    if (entries.empty()) {
      ADD_FAILURE() << "the password dialog came up unexpectedly";
      return std::nullopt;
    }
    auto entry = entries.front();
    entries.pop_front();
    return entry;
  }
  void Enter(const std::string& text) { entries.push_back(text); }
  void Cancel() { entries.push_back(std::nullopt); }

  std::string prompt = admin::kEnterPasswordPrompt;
  std::deque<std::optional<std::string>> entries;
  std::vector<std::string> asked;  // the prompt of every showing
};

// A window that notes what it was asked to show. Filling the editor echoes every field
// back to the model as the controls' change events would.
class RecordingMainWindow : public admin::MainWindowView {
 public:
  admin::MainWindowModel* model = nullptr;
  bool echoEditor = true;

  void ShowRows() override { ++rowsShown; }
  void ShowRow(int row) override { rowShown.push_back(row); }
  void ShowSelection() override { ++selectionShown; }
  void ShowEditor() override {
    ++editorShown;
    loadingWhileEditorShown = loadingWhileEditorShown && model->Loading();
    if (!echoEditor) return;
    const admin::EditorFields f = model->Editor();
    model->EditNumber(f.numText);
    model->ChooseModel(f.modelIndex);
    model->ChooseLinkKind(f.linkKind);
    model->EditSerialPort(f.comPortName);
    model->EditHost(f.host);
    model->EditBaudRate(f.baudRateText);
    model->EditTcpPort(f.tcpPortText);
    model->SetKeepConnection(f.keepConnection);
    model->ChooseWrapByLines(f.wrapByLines);
  }
  void ShowConnectionKind() override { ++connectionKindShown; }
  void ShowCaption() override { ++captionShown; }
  void LogCleared() override { log.clear(); }
  void LogAppended(const admin::LogEntry& entry) override { log.push_back(entry); }
  void ShowFirstPage() override { ++firstPageShown; }
  void FocusDisplayList() override { ++listFocused; }
  std::optional<std::string> RunConverterSearch() override {
    ++searchesRun;
    return searchAnswer;
  }
  void RunFirmwareWindow() override {
    ++firmwareWindowsRun;
    if (insideFirmwareWindow) insideFirmwareWindow();
  }
  void EndProgram() override { ++programEnded; }

  int rowsShown = 0, selectionShown = 0, editorShown = 0, connectionKindShown = 0, captionShown = 0;
  int firstPageShown = 0, listFocused = 0, searchesRun = 0, firmwareWindowsRun = 0, programEnded = 0;
  bool loadingWhileEditorShown = true;
  std::vector<int> rowShown;
  std::vector<admin::LogEntry> log;  // what the log control holds
  std::optional<std::string> searchAnswer;
  std::function<void()> insideFirmwareWindow;
};

using admin_testing::Vr1Counter;

class MainWindowModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vr1Counter::Reset(driver_);
  }
  void TearDown() override { Vr1Counter::real = nullptr; }

  std::string SettingsPath() const { return driver_.Directory() + "/settings.ini"; }
  void WriteSettings(const std::string& bytes) const { testing_support::WriteFile(SettingsPath(), bytes); }
  std::string ReadSettings() const { return testing_support::ReadFile(SettingsPath()); }

  admin::DriverApi Driver() const { return admin_testing::CountedDriverApi(driver_); }

  // A created model over the settings file (or `settingsPath`), not yet shown.
  admin::MainWindowModel& Created(std::string settingsPath = "") {
    admin::MainWindowSetup setup;
    setup.settingsPath = settingsPath.empty() ? SettingsPath() : settingsPath;
    setup.driver = Driver();
    setup.serialPorts = [this] { return serialPorts_; };
    setup.firstSerialPort = [this] { return firstSerialPort_; };
    view_ = std::make_unique<RecordingMainWindow>();
    model_ = std::make_unique<admin::MainWindowModel>(setup, *view_, boxes_, clock_, password_);
    view_->model = model_.get();
    model_->Create();
    return *model_;
  }
  // Created and shown.
  admin::MainWindowModel& Shown(std::string settingsPath = "") {
    Created(std::move(settingsPath));
    model_->Shown();
    return *model_;
  }

  testing_support::DriverModule driver_;
  ScriptedBoxes boxes_;
  FixedClock clock_;
  ScriptedPasswordDialog password_;
  std::optional<std::vector<std::string>> serialPorts_;
  std::optional<std::string> firstSerialPort_;  // none: a new display proposes "COM1"
  std::unique_ptr<RecordingMainWindow> view_;
  std::unique_ptr<admin::MainWindowModel> model_;
};

// A display section with a serial device that does not exist.
inline std::string Section(int index, int num, const std::string& extra = "") {
  return "[VORLANCD" + std::to_string(index) + "]\r\nfNum=" + std::to_string(num) +
         "\r\nfComPortName=/dev/vorlan-missing\r\n" + extra;
}

inline std::vector<std::string> RowNumbers(const admin::MainWindowModel& m) {
  std::vector<std::string> numbers;
  for (int r = 0; r < m.Displays().Rows(); ++r) numbers.push_back(m.Displays().RowNumberText(r));
  return numbers;
}

}  // namespace model_testing
