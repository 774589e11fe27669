#include "admin/core/discovery/found_devices.h"

#include "admin/core/discovery/datagrams.h"

namespace admin::discovery {

std::optional<std::size_t> FoundDeviceList::HandleReport(std::string_view datagram) {
  DeviceReport report;
  if (!ReadDeviceReport(datagram, report)) return std::nullopt;
  FoundDevice device;
  device.macText = BytesToHexText(std::string_view(reinterpret_cast<const char*>(report.mac.data()), report.mac.size()), 0);
  device.address = DottedText(report.address);
  device.mask = DottedText(report.mask);
  device.serialSettings = report.baudRate << 8 | report.lineControl;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].macText == device.macText) {
      rows_[i] = std::move(device);
      return i;
    }
  }
  if (rows_.size() >= kMaxRows) return std::nullopt;
  rows_.push_back(std::move(device));
  return rows_.size() - 1;
}

const FoundDevice* FoundDeviceList::Find(std::string_view macText) const {
  for (const FoundDevice& row : rows_) {
    if (row.macText == macText) return &row;
  }
  return nullptr;
}

}  // namespace admin::discovery
