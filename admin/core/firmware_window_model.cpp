#include "admin/core/firmware_window_model.h"

#include <utility>

#include "admin/core/display_list.h"
#include "admin/core/firmware/image_reader.h"
#include "admin/core/tool_config.h"
#include "platform/ansi.h"

namespace admin {

namespace {

// Runs its action on every way out of a scope.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

}  // namespace

// Busy while a file is read or an upload runs: a close that comes meanwhile (the close
// button, the close box, Escape) waits for the end, so the work never runs on in a window
// that is gone.
class FirmwareWindowModel::BusyScope {
 public:
  explicit BusyScope(FirmwareWindowModel& model) : model_(model) { model_.busy_ = true; }
  ~BusyScope() {
    model_.busy_ = false;
    if (model_.closeRequested_) {
      model_.closeRequested_ = false;
      model_.view_.Close();
    }
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  FirmwareWindowModel& model_;
};

FirmwareWindowModel::FirmwareWindowModel(FirmwareWindowSetup setup, FirmwareWindowView& view, MessageBoxes& boxes,
                                         firmware::UploadLink& link)
    : setup_(std::move(setup)), view_(view), boxes_(boxes), link_(link) {}

void FirmwareWindowModel::Shown() {
  pathText_.clear();
  uploadEnabled_ = false;
  errorShown_ = false;
  image_.clear();
  view_.ShowState();
}

bool FirmwareWindowModel::CloseRequested() {
  if (!busy_) return true;
  closeRequested_ = true;
  return false;
}

void FirmwareWindowModel::ShowError(const std::string& message) {
  errorText_ = message;
  errorShown_ = true;
}

bool FirmwareWindowModel::FileKeyFor(const std::string& path, std::string& key, std::string& error) const {
  if (firmware::IsPlainHexName(path)) return true;
  const ToolConfig config = setup_.toolConfigPath.empty() ? ToolConfig::LoadBesideProgram()
                                                          : ToolConfig::Load(setup_.toolConfigPath);
  return config.FirmwareFileKey(key, error);
}

void FirmwareWindowModel::SelectFile() {
  if (busy_) return;
  // Cancelled: the image and the upload button stay as they were.
  const auto path = view_.ChooseFile();
  if (!path) return;

  BusyScope busy(*this);
  uploadEnabled_ = false;
  pathText_ = kReadingFirmwareFile;
  errorShown_ = false;
  view_.ShowState();
  view_.ProcessPendingEvents();  // the text shows before the work starts

  image_.assign(firmware::kImageSize, '\xFF');
  std::string key;
  std::string error;
  if (!FileKeyFor(*path, key, error)) {
    // Without the key an encoded file cannot be read; said where a file fault is said.
    pathText_ = error;
    ShowError(error);
    view_.ShowState();
    return;
  }
  firmware::ImageReadResult result = firmware::ReadImageFile(*path, key);
  switch (result.outcome) {
    case firmware::ImageReadOutcome::Accepted:
      image_ = std::move(result.image);
      uploadEnabled_ = true;
      pathText_ = result.message;
      break;
    case firmware::ImageReadOutcome::Refused:
      // The partly filled image stays, but the upload button stays disabled.
      image_ = std::move(result.image);
      pathText_ = result.message;
      ShowError(result.message);
      break;
    case firmware::ImageReadOutcome::Unreadable:
      view_.ShowState();
      boxes_.ShowError(result.message);
      break;
  }
  view_.ShowState();
}

bool FirmwareWindowModel::ReadConnection(firmware::UploadConnection& connection) {
  const ConnectionFieldTexts fields = setup_.connectionFields ? setup_.connectionFields() : ConnectionFieldTexts{};
  auto number = [this](const std::string& text) -> std::optional<int32_t> {
    const auto value = ParseEditorInteger(text);
    if (!value) boxes_.ShowError(NotAnIntegerText(text));
    return value;
  };
  const auto ansi = [](const std::string& text) { return platform::ansi::FromUtf8(text); };
  connection.linkKind = fields.linkKind;
  if (fields.linkKind == settings_ini::LinkKind::Tcp) {
    // The port is converted before the speed, in the order the link is set up.
    const auto port = number(fields.tcpPort);
    if (!port) return false;
    connection.host = ansi(fields.host);
    connection.tcpPort = *port;
  } else {
    connection.comPortName = ansi(fields.comPortName);
  }
  const auto baudRate = number(fields.baudRate);
  if (!baudRate) return false;
  connection.baudRate = *baudRate;
  return true;
}

void FirmwareWindowModel::SetUploadControlsEnabled(bool enabled) {
  uploadEnabled_ = enabled;
  fileControlsEnabled_ = enabled;
}

void FirmwareWindowModel::Upload() {
  if (busy_ || !uploadEnabled_) return;
  BusyScope busy(*this);
  uploading_ = true;
  errorShown_ = false;
  SetUploadControlsEnabled(false);
  progress_ = 0;
  progressShown_ = true;
  view_.ShowState();
  view_.ProcessPendingEvents();

  // Every way out: the controls back, the progress bar away, the link closed.
  ScopeExit restore([this] {
    SetUploadControlsEnabled(true);
    progressShown_ = false;
    link_.ClosePort();
    uploading_ = false;
    view_.ShowState();
  });

  firmware::UploadConnection connection;
  if (!ReadConnection(connection)) return;
  firmware::UploadHooks hooks;
  hooks.progress = [this](int position) {
    progress_ = position;
    view_.ShowState();
  };
  hooks.processEvents = [this] { view_.ProcessPendingEvents(); };
  hooks.fastProgramming = [this] { return fastProgramming_; };
  const firmware::UploadResult result = firmware::UploadDialogue(link_, std::move(hooks)).Run(connection, image_);
  if (result.succeeded) {
    boxes_.ShowInformation(result.message);
  } else {
    ShowError(result.message);
  }
}

}  // namespace admin
