#pragma once
// What displayctl discover and configure share: the endpoint on port 1500 feeding the
// found-device list, a search followed by a wait for late answers, and the list as a table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/core/discovery/discovery_endpoint.h"
#include "admin/core/discovery/found_devices.h"
#include "cli/option_parser.h"

namespace cli {

class ConverterSearch {
 public:
  bool Open(std::string& error) { return endpoint_.Open(error); }
  // The two probes, then `waitMs` more of merging answers.
  bool Search(int waitMs, std::string& error);
  bool Send(const std::string& datagram, std::string& error) { return endpoint_.Broadcast(datagram, error); }
  // Merges the answers that come within `ms`.
  void Wait(int ms);

  admin::discovery::FoundDeviceList& List() { return list_; }

 private:
  // Merges what has come, without waiting.
  void ReadPending();

  admin::discovery::FoundDeviceList list_;
  admin::discovery::UdpDiscoveryEndpoint endpoint_;
};

// The rows in the order of their MAC addresses.
std::vector<admin::discovery::FoundDevice> SortedByMac(std::vector<admin::discovery::FoundDevice> rows);

// "MAC  IP address  Mask  Speed  Framing" and one line per converter, in the order of their
// MAC addresses, the columns aligned.
std::string DeviceTable(const std::vector<admin::discovery::FoundDevice>& rows);
void PrintDeviceTable(const std::vector<admin::discovery::FoundDevice>& rows);

// --wait MS, how long each search waits for answers, for `parser`.
void AddWaitOption(OptionParser& parser, std::optional<std::int64_t>& waitMs);
// The wait given, else 1000 ms.
int WaitMs(const std::optional<std::int64_t>& waitMs);

}  // namespace cli
