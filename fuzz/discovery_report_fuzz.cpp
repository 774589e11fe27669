// Datagrams arriving on the discovery port, merged into the found-device list.
// Input: datagrams, each preceded by one length byte.
// Checks: only 35-byte reports not starting with "123456" are taken; one row per MAC,
// in the order of first report, each holding what its latest report said.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "admin/core/discovery/datagrams.h"
#include "admin/core/discovery/found_devices.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string Dotted(const std::string& d, int first) {
  auto byte = [&](int i) { return std::to_string(static_cast<unsigned char>(d[static_cast<size_t>(i)])); };
  return byte(first + 3) + "." + byte(first + 2) + "." + byte(first + 1) + "." + byte(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  admin::discovery::FoundDeviceList list;
  std::vector<std::string> order;                 // MAC texts in the order of first report
  std::map<std::string, std::string> latest;      // MAC text -> the latest report
  size_t at = 0;
  while (at < size) {
    const size_t wanted = data[at++];
    const size_t length = std::min(wanted, size - at);
    const std::string datagram(reinterpret_cast<const char*>(data) + at, length);
    at += length;

    const auto row = list.HandleReport(datagram);
    const bool isReport = datagram.size() == admin::discovery::kReportSize && datagram.compare(0, 6, "123456") != 0;
    const std::string mac = isReport ? admin::discovery::BytesToHexText(datagram.substr(0, 6), 0) : "";
    const bool taken = isReport && (latest.count(mac) || order.size() < admin::discovery::FoundDeviceList::kMaxRows);
    FUZZ_CHECK(row.has_value() == taken);
    if (!taken) continue;
    FUZZ_CHECK(mac.size() == 18 && mac.back() == ' ');
    if (!latest.count(mac)) order.push_back(mac);
    latest[mac] = datagram;
    FUZZ_CHECK(*row < list.Rows().size() && list.Rows()[*row].macText == mac);
  }
  FUZZ_CHECK(list.Rows().size() == order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& device = list.Rows()[i];
    const std::string& report = latest[order[i]];
    FUZZ_CHECK(device.macText == order[i]);
    FUZZ_CHECK(list.Find(device.macText) == &device);
    FUZZ_CHECK(device.address == Dotted(report, 13));
    FUZZ_CHECK(device.mask == Dotted(report, 31));
    const auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(report[static_cast<size_t>(i)])); };
    FUZZ_CHECK(device.BaudRate() == (byte(24) | byte(25) << 8 | byte(26) << 16));
    FUZZ_CHECK(device.LineControl() == byte(27));
    // A MAC text read back gives the MAC bytes.
    const auto mac = admin::discovery::MacBytesFromText(device.macText);
    for (int k = 0; k < 6; ++k) FUZZ_CHECK(mac[static_cast<size_t>(k)] == byte(k));
  }
  return 0;
}
