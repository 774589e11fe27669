/*
 * Drives one customer display, either one listed in a settings file or one set up from the
 * connection settings. `display_` points to whichever it is, inside `table_` or `own_`, and the
 * other methods work through that pointer. Open tries the link once, so a device it returns has
 * connected before. Show and Clear let `rows_` build the frame, and Write connects where needed
 * and sends it.
 */
#include "driver/equipment/equipment_device.h"

#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "driver/core/two_row_display.h"
#include "platform/link_failure.h"

namespace driver::equipment {

EquipmentDevice::EquipmentDevice(const ConnectionSettings& settings, std::string settingsFile)
    : settings_(settings), settingsFile_(std::move(settingsFile)), rows_(settings.alignment, settings.codePage) {}

// Dropping the owning pointer is enough to disconnect.
EquipmentDevice::~EquipmentDevice() { Close(); }

std::unique_ptr<EquipmentDevice> EquipmentDevice::Open(const ConnectionSettings& settings,
                                                       const std::string& settingsFile, EquipmentFailure& failure) {
  const bool fromFile = settings.way == ConnectionWay::SettingsFile;
  // The device's own file name wins over the driver's default; the other connection ways get an
  // empty name.
  const std::string file = !fromFile ? std::string() : settings.settingsFile.empty() ? settingsFile : settings.settingsFile;
  std::unique_ptr<EquipmentDevice> device(new EquipmentDevice(settings, file));
  // OpenLink has filled `failure` by now, and leaving here destroys the half-open device, whose
  // destructor closes what was opened.
  if (!device->OpenLink(failure)) return nullptr;
  return device;
}

bool EquipmentDevice::OpenLink(EquipmentFailure& failure) {
  if (settings_.way == ConnectionWay::SettingsFile) {
    table_ = std::make_unique<core::CDisplayTable>();
    // The file's other displays stay closed: the table opens only the one this device uses.
    table_->SetHoldsPorts(false);
    std::string reason;
    // An empty name is not loaded at all; the message then speaks of "settings.ini".
    if (settingsFile_.empty() || !table_->LoadFrom(settingsFile_, &reason)) {
      failure = {ErrorCode::kParametersUnreadable,
                 "Не удалось прочитать файл настроек " + (settingsFile_.empty() ? "settings.ini" : settingsFile_) +
                     (reason.empty() ? "" : ": " + reason)};
      return false;
    }
    table_->SetHoldsPorts(true);
    // The table keeps ownership of the display found, so `table_` has to live as long as
    // `display_` is used.
    display_ = table_->Find(std::to_string(settings_.logicalNumber).c_str());
    if (display_ == nullptr) {
      failure = {ErrorCode::kNoSuchDevice, "В файле " + settingsFile_ + " нет дисплея с логическим номером " +
                                               std::to_string(settings_.logicalNumber)};
      return false;
    }
  } else {
    own_ = std::make_unique<core::TwoRowDisplay>();
    own_->SetKeepConnection(settings_.keepConnection ? 1 : 0);
    if (settings_.way == ConnectionWay::Tcp)
      own_->SetTcpTarget(settings_.host.c_str(), settings_.tcpPort);
    else
      own_->SetSerialTarget(settings_.port.c_str(), settings_.baudRate);
    display_ = own_.get();
  }
  // A trial connection, so that a wrong port or address is reported on opening and not with the
  // first text. The connection is released before the result is tested, which covers both
  // outcomes.
  const int32_t opened = display_->Connect();
  display_->ReleaseConnection();
  if (opened != core::kDone) {
    failure = OpenFailure();
    return false;
  }
  return true;
}

// Once a display is there its own link is named, for example "COM3 (9600 бит/с)", because settings
// of the file way choose it only by logical number.
std::string EquipmentDevice::Where() const {
  if (display_ == nullptr) return settings_.Where();
  if (display_->KindOfLink() == settings_ini::LinkKind::Tcp) return display_->ConnectionName() + ":" + std::to_string(display_->TcpPort());
  return display_->ConnectionName() + " (" + std::to_string(display_->BaudRate()) + " бит/с)";
}

bool EquipmentDevice::KeepConnection() const { return display_ != nullptr && display_->KeepConnection(); }

// Needs `display_` to be set, as it is at both callers. Only a TCP target that does not answer
// gets kNoAnswer; other failures to open share kPortNotOpened. The 3 seconds are fixed text, not
// read from the link.
EquipmentFailure EquipmentDevice::OpenFailure() const {
  const std::string& reason = display_->LastFailure();
  if (display_->KindOfLink() == settings_ini::LinkKind::Tcp) {
    const std::string target = display_->ConnectionName() + ":" + std::to_string(display_->TcpPort());
    if (display_->Failure().kind == platform::LinkFailureKind::NoAnswer)
      return {ErrorCode::kNoAnswer, "Нет ответа от " + target + " за 3 с"};
    return {ErrorCode::kPortNotOpened, "Не удалось подключиться к " + target + ": " + reason};
  }
  return {ErrorCode::kPortNotOpened, "Не удалось открыть " + display_->ConnectionName() + ": " + reason};
}

bool EquipmentDevice::Write(const core::Frame& frame, EquipmentFailure& failure) {
  // The state after Close.
  if (display_ == nullptr) {
    failure = {ErrorCode::kPortNotOpened, "Дисплей " + settings_.Where() + " не подключен"};
    return false;
  }
  // Opened here first, so that a link that does not open is told apart from a write that fails.
  if (display_->EnsureConnected() != core::kDone) {
    failure = OpenFailure();
    return false;
  }
  if (display_->WriteFrame(frame) != core::kDone) {
    failure = {ErrorCode::kWriteFailed, "Текст не передан на " + Where() + ": " + display_->LastFailure()};
    return false;
  }
  return true;
}

bool EquipmentDevice::Show(std::u16string_view text, EquipmentFailure& failure) {
  // The rows change before the write and stay changed if it fails: when "A", LF, "B" is not sent,
  // a following LF, "C" sends A and C.
  return Write(rows_.Show(text), failure);
}

bool EquipmentDevice::Clear(EquipmentFailure& failure) { return Write(rows_.Clear(), failure); }

// Disconnects while the owner still exists, then drops the pointer before `own_` and `table_` go,
// so it never dangles. A second call finds nothing left to do, which matters because the
// destructor calls it again.
void EquipmentDevice::Close() {
  if (display_ != nullptr) display_->Disconnect();
  if (table_) table_->CloseAll();
  display_ = nullptr;
  own_.reset();
  table_.reset();
}

}  // namespace driver::equipment
