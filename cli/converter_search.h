#pragma once
// What displayctl discover and configure share: the endpoint on port 1500 feeding the
// found-device list, a search followed by a wait for late answers, and the list as a table.
#include <string>
#include <vector>

#include "admin/core/discovery/discovery_endpoint.h"
#include "admin/core/discovery/found_devices.h"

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

// "--wait MS" at args[i]; advances i. False when the value is not a number of milliseconds.
bool TakeWaitOption(const std::vector<std::string>& args, size_t& i, int& waitMs);

}  // namespace cli
