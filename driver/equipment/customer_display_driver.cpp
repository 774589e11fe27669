#include "driver/equipment/customer_display_driver.h"

#include <cstdio>

#include "platform/local_time.h"
#include "platform/unicode_text.h"

namespace driver::equipment {
namespace {

std::u16string FormatNow(const char* format) {
  const std::tm now = platform::LocalTimeNow();
  char text[64];
  std::snprintf(text, sizeof text, format, now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour, now.tm_min,
                now.tm_sec);
  return platform::unicode::Utf8ToUtf16(text);
}

}  // namespace

std::u16string TestText() { return FormatNow("Тест VorlanCD\n%02d.%02d.%04d %02d:%02d:%02d"); }
std::u16string DateTimeText() { return FormatNow("Дата: %02d.%02d.%04d\nВремя: %02d:%02d:%02d"); }

CustomerDisplayDriver::CustomerDisplayDriver(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

CustomerDisplayDriver::~CustomerDisplayDriver() { DisconnectAll(); }

bool CustomerDisplayDriver::Fail(ErrorCode code, std::string text) {
  failure_ = {code, std::move(text)};
  return false;
}

EquipmentDevice* CustomerDisplayDriver::Find(std::string_view deviceId) {
  const auto it = devices_.find(deviceId);
  if (it != devices_.end()) return it->second.get();
  Fail(ErrorCode::kNoSuchDevice, "Нет подключенного устройства с ИД «" + std::string(deviceId) + "»");
  return nullptr;
}

bool CustomerDisplayDriver::Knows(std::string_view deviceId) { return Find(deviceId) != nullptr; }

bool CustomerDisplayDriver::Connect(const ConnectionSettings& settings, std::string& deviceId) {
  lastSettings_ = settings;
  // A display the last test kept open is let go first, so that the connection can open it.
  if (tested_ && tested_->Settings().SameDisplay(settings)) tested_.reset();
  std::unique_ptr<EquipmentDevice> device = EquipmentDevice::Open(settings, settingsFile_, failure_);
  if (!device) return false;
  deviceId = std::to_string(nextId_++);
  devices_.emplace(deviceId, std::move(device));
  return true;
}

bool CustomerDisplayDriver::Disconnect(std::string_view deviceId) {
  const auto it = devices_.find(deviceId);
  if (it == devices_.end()) return Find(deviceId) != nullptr;
  it->second->Close();
  devices_.erase(it);
  // With the last device gone, nothing of this workplace holds a port any more.
  if (devices_.empty()) tested_.reset();
  return true;
}

void CustomerDisplayDriver::DisconnectAll() {
  devices_.clear();
  tested_.reset();
}

bool CustomerDisplayDriver::Show(std::string_view deviceId, std::u16string_view text) {
  EquipmentDevice* device = Find(deviceId);
  return device != nullptr && device->Show(text, failure_);
}

bool CustomerDisplayDriver::Clear(std::string_view deviceId) {
  EquipmentDevice* device = Find(deviceId);
  return device != nullptr && device->Clear(failure_);
}

EquipmentDevice* CustomerDisplayDriver::DeviceFor(const ConnectionSettings& settings,
                                                  std::unique_ptr<EquipmentDevice>& opened) {
  for (auto& [id, device] : devices_)
    if (device->Settings().SameDisplay(settings)) return device.get();
  if (tested_ && tested_->Settings().SameDisplay(settings)) return tested_.get();
  tested_.reset();
  opened = EquipmentDevice::Open(settings, settingsFile_, failure_);
  return opened.get();
}

bool CustomerDisplayDriver::Test(const ConnectionSettings& settings, std::string& description) {
  lastSettings_ = settings;
  std::unique_ptr<EquipmentDevice> opened;
  EquipmentDevice* device = DeviceFor(settings, opened);
  if (device == nullptr) {
    description = "Тест не пройден: " + failure_.text;
    return false;
  }
  const std::string where = device->Where();
  if (!device->Show(TestText(), failure_)) {
    description = "Тест не пройден: " + failure_.text;
    return false;
  }
  std::string kept;
  if (opened && opened->KeepsConnection()) {
    tested_ = std::move(opened);
    kept = " Соединение оставлено открытым.";
  } else if (!opened) {
    kept = " Использовано соединение подключенного устройства.";
  }
  description = "Дисплей " + where + " открыт, на нём показаны тестовый текст, дата и время." + kept;
  return true;
}

bool CustomerDisplayDriver::DoAction(std::string_view action, const ConnectionSettings* settings) {
  if (action != kShowDateTimeAction && action != kClearAction)
    return Fail(ErrorCode::kNotSupported, "Действие «" + std::string(action) + "» не поддерживается");
  if (settings == nullptr && !lastSettings_)
    return Fail(ErrorCode::kNoSuchDevice, "Нет дисплея для действия: сначала проверьте или подключите дисплей");
  const ConnectionSettings target = settings != nullptr ? *settings : *lastSettings_;
  std::unique_ptr<EquipmentDevice> opened;
  EquipmentDevice* device = DeviceFor(target, opened);
  if (device == nullptr) return false;
  const bool done = action == kClearAction ? device->Clear(failure_) : device->Show(DateTimeText(), failure_);
  if (opened && opened->KeepsConnection()) tested_ = std::move(opened);
  return done;
}

}  // namespace driver::equipment
