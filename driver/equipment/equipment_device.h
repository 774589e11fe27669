#pragma once
// One customer display as the equipment library connects it: its settings, its own link
// (a serial device or a connection to a converter, or the display of a settings file), and
// the rows it shows. The bytes go out through the core's display, so its bounded waits and
// its recovery after a failed write are the same as for SentText.
#include <memory>
#include <string>
#include <string_view>

#include "driver/equipment/connection_settings.h"
#include "driver/equipment/customer_display_rows.h"
#include "driver/equipment/equipment_failure.h"

namespace driver {
class CDisplayTable;
class Display;
class TwoRowDisplay;
}  // namespace driver

namespace driver::equipment {

class EquipmentDevice {
 public:
  ~EquipmentDevice();
  EquipmentDevice(const EquipmentDevice&) = delete;
  EquipmentDevice& operator=(const EquipmentDevice&) = delete;

  // Opens the display once, as a connection does (and keeps it open when it keeps its
  // connection). `settingsFile` is the file of the INI way when the settings name none.
  // Null, with the failure, when it cannot be opened.
  static std::unique_ptr<EquipmentDevice> Open(const ConnectionSettings& settings, const std::string& settingsFile,
                                               EquipmentFailure& failure);

  // Shows a text (CustomerDisplayRows::Show) or clears both rows; false, with the failure,
  // when the link did not open or the frame did not go out whole.
  bool Show(std::u16string_view text, EquipmentFailure& failure);
  bool Clear(EquipmentFailure& failure);
  void Close();

  const ConnectionSettings& Settings() const { return settings_; }
  // The settings file the display came from (INI), else empty.
  const std::string& SettingsFile() const { return settingsFile_; }
  // "COM3 (9600 бит/с)", "192.168.0.200:20108": where the bytes go.
  std::string Where() const;
  bool KeepsConnection() const;

 private:
  EquipmentDevice(const ConnectionSettings& settings, std::string settingsFile);
  bool OpenLink(EquipmentFailure& failure);
  bool Write(const Frame& frame, EquipmentFailure& failure);
  EquipmentFailure OpenFailure() const;

  ConnectionSettings settings_;
  std::string settingsFile_;
  std::unique_ptr<TwoRowDisplay> own_;
  std::unique_ptr<CDisplayTable> table_;
  Display* display_ = nullptr;
  CustomerDisplayRows rows_;
};

}  // namespace driver::equipment
