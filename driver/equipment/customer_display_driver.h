#pragma once
// The equipment driver's work, without the platform's calling conventions: the devices a
// driver object holds (one workplace may have several displays, each with its own link and
// its own device ID), the test of a display, the additional actions, and the last failure.
// Every operation answers true or false; after false, LastFailure() says what and why.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/equipment/connection_settings.h"
#include "driver/equipment/equipment_device.h"
#include "driver/equipment/equipment_failure.h"

namespace driver::equipment {

inline constexpr std::string_view kShowDateTimeAction = "ShowDateTime";
inline constexpr std::string_view kClearAction = "ClearDisplay";

class CustomerDisplayDriver {
 public:
  // `settingsFile`: the settings.ini of the INI way when a device's settings name none.
  explicit CustomerDisplayDriver(std::string settingsFile);
  ~CustomerDisplayDriver();
  CustomerDisplayDriver(const CustomerDisplayDriver&) = delete;
  CustomerDisplayDriver& operator=(const CustomerDisplayDriver&) = delete;

  bool Connect(const ConnectionSettings& settings, std::string& deviceId);
  bool Disconnect(std::string_view deviceId);
  bool Show(std::string_view deviceId, std::u16string_view text);
  bool Clear(std::string_view deviceId);
  // Whether the ID names a connected device (false, with the failure, when not).
  bool Knows(std::string_view deviceId);
  // Opens the display, shows the test text with the date and time, and closes it again
  // unless it keeps its connection; a display a connected device holds is shown through
  // that device's link. `description` tells the technician what happened, also on failure.
  bool Test(const ConnectionSettings& settings, std::string& description);
  // An additional action on the display of `settings`, or, without them, on the display
  // tested or connected last.
  bool DoAction(std::string_view action, const ConnectionSettings* settings);
  void DisconnectAll();

  const EquipmentFailure& LastFailure() const { return failure_; }
  void Succeeded() { failure_ = {}; }
  bool Fail(ErrorCode code, std::string text);
  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  // The device that shows `settings`' display: a connected one, the one a test kept, or a
  // new one opened for the call (kept as the tested device when it keeps its connection).
  EquipmentDevice* DeviceFor(const ConnectionSettings& settings, std::unique_ptr<EquipmentDevice>& opened);
  EquipmentDevice* Find(std::string_view deviceId);

  std::string settingsFile_;
  std::map<std::string, std::unique_ptr<EquipmentDevice>, std::less<>> devices_;
  unsigned long nextId_ = 1;
  std::unique_ptr<EquipmentDevice> tested_;          // a tested display that keeps its connection
  std::optional<ConnectionSettings> lastSettings_;   // of the last test or connection
  EquipmentFailure failure_;
};

// The test text: "Тест VorlanCD" on row 1, the date and time on row 2.
std::u16string TestText();
// The date and time action's text: "Дата: 15.12.2026", "Время: 12:34:56".
std::u16string DateTimeText();

}  // namespace driver::equipment
