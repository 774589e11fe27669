#pragma once
// The list of converters that answered a search: one row per MAC text, in the order the
// converters first reported, each holding the values of its latest report.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace admin::discovery {

struct FoundDevice {
  std::string macText;  // BytesToHexText of the six MAC bytes: 18 characters, ends in a space
  std::string address;  // dotted
  std::string mask;     // dotted
  uint32_t serialSettings = 0;  // baud rate << 8 | line-control byte

  uint32_t BaudRate() const { return serialSettings >> 8; }
  uint8_t LineControl() const { return static_cast<uint8_t>(serialSettings & 0xFF); }
};

class FoundDeviceList {
 public:
  // A shop's segment holds a handful of converters. Anyone on it can send reports with
  // made-up MAC addresses, so the list stops growing here; known rows still update.
  static constexpr std::size_t kMaxRows = 1024;

  // Merges one received datagram; the sender is not looked at. Anything but a device
  // report is dropped without a word, and so is a report of a new converter once the
  // list is full. Returns the index of the row it filled or added.
  std::optional<std::size_t> HandleReport(std::string_view datagram);

  const std::vector<FoundDevice>& Rows() const { return rows_; }
  const FoundDevice* Find(std::string_view macText) const;
  void Clear() { rows_.clear(); }

 private:
  std::vector<FoundDevice> rows_;
};

}  // namespace admin::discovery
