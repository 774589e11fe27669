#include "admin/core/main_window_model.h"

#include <utility>

#include "admin/core/file_write_error.h"
#include "admin/core/update_message.h"
#include "driver/core/result_codes.h"
#include "platform/ansi.h"
#include "platform/crypto.h"
#include "platform/serial_ports.h"

namespace admin {

// The loading guard, cleared on every way out.
class MainWindowModel::LoadingScope {
 public:
  explicit LoadingScope(MainWindowModel& model) : model_(model) { model_.loading_ = true; }
  ~LoadingScope() { model_.loading_ = false; }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  MainWindowModel& model_;
};

EditorFields EditorFieldsOf(const TVesInfo& r) {
  EditorFields fields;
  fields.numText = std::to_string(r.fNum);
  // A model outside the list shows no selection.
  fields.modelIndex = r.fType < std::size(kDisplayModels) ? r.fType : -1;
  fields.linkKind = LinkKindOf(r);
  fields.comPortName = r.fComPortName;
  fields.host = r.fHost;
  fields.baudRateText = std::to_string(r.fComBaudRate);
  fields.tcpPortText = std::to_string(r.fTCPPort);
  fields.keepConnection = r.fLeaveConnect != 0;
  fields.wrapByLines = r.fTypeWork == 1;
  return fields;
}

MainWindowModel::MainWindowModel(MainWindowSetup setup, MainWindowView& view, MessageBoxes& boxes,
                                 const LocalClock& clock, PasswordDialogView& passwordDialog)
    : setup_(std::move(setup)),
      view_(view),
      boxes_(boxes),
      clock_(clock),
      password_(passwordDialog),
      settings_(setup_.settingsPath),
      list_(setup_.firstSerialPort) {
  if (!setup_.serialPorts) setup_.serialPorts = platform::SerialPortNames;
  // Before the first reload: the tool opens a display's port only for its own test send, so
  // that 1C, displayctl and the firmware upload find every display free while it runs.
  if (setup_.driver.HoldPortsBetweenCalls) setup_.driver.HoldPortsBetweenCalls(0);
}

void MainWindowModel::Create() {
  std::string error;
  if (settings_.Reload(error)) storedPassword_ = ReadStoredPassword(settings_.Content());
  ClearLog();
  LoadSettings();
}

void MainWindowModel::Shown() {
  ClearLog();
  if (passwordPending_ && storedPassword_.IsSet()) {
    // A legacy value entered right is kept in the hash form from now on; when that write
    // fails the old value stays and the program goes on.
    const auto rewriteLegacy = [this](const std::string& entered) {
      if (storedPassword_.kind != PasswordKind::Legacy) return;
      std::string error;
      RewriteLegacyPassword(settings_, entered, storedPassword_, error);
    };
    if (!password_.CheckAtStartup(storedPassword_, rewriteLegacy)) {
      // Nothing loaded, nothing written: the program ends.
      endRequested_ = true;
      view_.EndProgram();
      return;
    }
    passwordPending_ = false;
  }
  LoadSettings();
  view_.ShowFirstPage();
}

bool MainWindowModel::CloseRequested() {
  if (!list_.Unsaved()) return true;
  switch (boxes_.AskYesNoCancel(kSaveQuestion)) {
    case MessageBoxes::Answer::Yes:
      // A failed save keeps the window open, so that the edits are not lost.
      return SaveSettings();
    case MessageBoxes::Answer::No:
      return true;
    case MessageBoxes::Answer::Cancel:
      break;
  }
  return false;
}

void MainWindowModel::LoadSettings() {
  std::string error;
  if (!settings_.Reload(error))
    boxes_.ShowError("Не удалось прочитать файл \"" + settings_.Path() + "\": " + error);
  const GlobalFlags flags = list_.Load(settings_.Content());
  activSeen_ = flags.activSeen;
  seenOnTop_ = flags.seenOnTop;
  if (setup_.driver.vr1) setup_.driver.vr1();
  // Rebuilding the rows leaves none selected; the records are not touched by that.
  selected_ = -1;
  view_.ShowRows();
  view_.ShowConnectionKind();
  ShowVersion();
  SelectRow(list_.Rows() > 0 ? 0 : -1);
}

void MainWindowModel::ShowVersion() {
  char buffer[101] = {};
  if (setup_.driver.GetVersionScalesDLL) setup_.driver.GetVersionScalesDLL(buffer, 100);
  buffer[100] = '\0';
  versionText_ = std::string(kVersionPrefix) + platform::ansi::ToUtf8(buffer);
  view_.ShowCaption();
}

std::string MainWindowModel::HintText() const {
  if (selected_ >= 0) return {};
  return list_.Rows() == 0 ? kAddDisplayHint : kChooseDisplayHint;
}

void MainWindowModel::SelectRow(int row) {
  selected_ = row >= 0 && row < list_.Rows() ? row : -1;
  view_.ShowSelection();
  if (selected_ >= 0) ShowSelectedRecord();
}

void MainWindowModel::ShowSelectedRecord() {
  LoadingScope loading(*this);
  fields_ = EditorFieldsOf(list_.Record(selected_));
  view_.ShowEditor();
  view_.ShowConnectionKind();
}

bool MainWindowModel::ApplyEditor() {
  if (selected_ < 0 || loading_) return true;
  const auto error = list_.Apply(selected_, fields_);
  view_.ShowRow(selected_);
  if (!error) return true;
  boxes_.ShowError(NotAnIntegerText(error->text));
  return false;
}

void MainWindowModel::EditNumber(const std::string& text) {
  fields_.numText = text;
  ApplyEditor();
}

void MainWindowModel::ChooseModel(int index) {
  fields_.modelIndex = index;
  ApplyEditor();
}

void MainWindowModel::ChooseLinkKind(settings_ini::LinkKind linkKind) {
  fields_.linkKind = linkKind;
  view_.ShowConnectionKind();
  ApplyEditor();
}

void MainWindowModel::EditSerialPort(const std::string& text) {
  fields_.comPortName = text;
  ApplyEditor();
}

void MainWindowModel::EditHost(const std::string& text) {
  fields_.host = text;
  ApplyEditor();
}

void MainWindowModel::EditBaudRate(const std::string& text) {
  fields_.baudRateText = text;
  ApplyEditor();
}

void MainWindowModel::EditTcpPort(const std::string& text) {
  fields_.tcpPortText = text;
  ApplyEditor();
}

void MainWindowModel::SetKeepConnection(bool keep) {
  fields_.keepConnection = keep;
  ApplyEditor();
}

void MainWindowModel::ChooseWrapByLines(bool byLines) {
  fields_.wrapByLines = byLines;
  ApplyEditor();
}

void MainWindowModel::AddDisplay() {
  if (list_.Rows() >= kMostRowsByAdd) return;
  ApplyEditor();
  const auto row = list_.Add();
  if (!row) return;
  view_.ShowRows();
  SelectRow(*row);
  view_.FocusDisplayList();
}

void MainWindowModel::RemoveDisplay() {
  if (selected_ < 0) return;
  const int row = selected_;
  list_.Remove(row);
  // No row is selected after a removal; the records have already moved down.
  selected_ = -1;
  view_.ShowRows();
  SelectRow(-1);
}

bool MainWindowModel::SaveSettings() {
  // A field that does not convert stops the save, as it stops the apply.
  if (!ApplyEditor()) return false;
  std::string error;
  if (!list_.Save(settings_, GlobalFlags{activSeen_, seenOnTop_}, error)) {
    ShowFileWriteError(error);
    return false;
  }
  if (setup_.driver.vr1) setup_.driver.vr1();
  return true;
}

void MainWindowModel::ShowFileWriteError(const std::string& error) {
  boxes_.ShowError(FileWriteErrorText(settings_.Path(), error));
}

std::optional<std::vector<std::string>> MainWindowModel::SerialPortItems() const { return setup_.serialPorts(); }

void MainWindowModel::ChooseHostFromSearch() {
  const auto address = view_.RunConverterSearch();
  // A text equal to the field's is no change of it.
  if (!address || *address == fields_.host) return;
  // Only the address: the TCP port stays as it is. As a change of the field, it is applied.
  fields_.host = *address;
  {
    LoadingScope loading(*this);
    view_.ShowEditor();
  }
  ApplyEditor();
}

void MainWindowModel::OpenFirmwareWindow() {
  if (!SaveSettings()) return;
  view_.RunFirmwareWindow();
}

ConnectionFieldTexts MainWindowModel::ConnectionFields() const {
  return {fields_.linkKind, fields_.comPortName, fields_.baudRateText, fields_.host, fields_.tcpPortText};
}

void MainWindowModel::SendTestText(const std::string& text) {
  // The driver must send with what the window shows, so unsaved edits are saved first.
  if (list_.Unsaved() && !SaveSettings()) return;
  if (selected_ < 0) return;
  const TVesInfo& r = list_.Record(selected_);
  const int32_t res = admin::SendTestText(setup_.driver, r.fNum, text);
  const settings_ini::LinkKind linkKind = LinkKindOf(r);
  const std::string reason =
      res == driver::core::kDone ? "" : SendFailureReason(setup_.driver, r.fNum, linkKind, r.fComPortName);
  for (const LogEntry& e : SendOutcomeEntries(TimeStampText(clock_.Now()), res, r.fNum, linkKind, reason))
    AddText(e.text, e.color);
}

void MainWindowModel::SendTypedText(const std::string& text) { SendTestText(JoinLinesForSend(text)); }

void MainWindowModel::SendCurrentTime() {
  const DateTimeTexts now = clock_.Now();
  SendTestText(CurrentTimeText(now.longTime, now.shortDate));
}

void MainWindowModel::ShowSetupHint() {
  ClearLog();
  const LogEntry hint = HintEntry(TimeStampText(clock_.Now()));
  AddText(hint.text, hint.color);
}

void MainWindowModel::ClearLog() {
  log_.clear();
  view_.LogCleared();
}

void MainWindowModel::AddText(const std::string& text, LogColor color) {
  log_.push_back({text, color});
  view_.LogAppended(log_.back());
}

void MainWindowModel::UpdateMessageReceived(uint32_t wParam, int32_t lParam) {
  AddText(WeightPriceLine(TimeStampText(clock_.Now()), wParam, lParam), LogColor::Green);
}

void MainWindowModel::ProtectSettingsWithPassword() {
  NewPasswordEntry entry = password_.AskNewPassword();
  const platform::crypto::WipeOnExit wipeEntry(entry.password);
  switch (entry.outcome) {
    case NewPasswordEntry::Outcome::Cancelled:
      return;
    case NewPasswordEntry::Outcome::Mismatch:
      boxes_.ShowError(kPasswordsDiffer);
      return;
    case NewPasswordEntry::Outcome::Entered:
      if (StorePassword(entry.password)) boxes_.ShowInformation(kPasswordSet);
      return;
  }
}

bool MainWindowModel::StorePassword(const std::string& password) {
  // Only PN1 changes: the file is reread first, so edits not yet saved stay out of it and
  // whatever else it holds stays as it is.
  std::string error;
  if (!settings_.Reload(error)) {
    ShowFileWriteError(error);
    return false;
  }
  const auto stored = SetPassword(settings_.Content(), password);
  if (!stored) {
    boxes_.ShowError(kNoRandomSalt);
    return false;
  }
  if (!settings_.Save(error)) {
    ShowFileWriteError(error);
    return false;
  }
  storedPassword_ = *stored;
  return true;
}

}  // namespace admin
