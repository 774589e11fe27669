#pragma once
// The command line of converter-sim.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/converter-sim/discovery_options.h"
#include "sim/display-sim/fault_plan.h"

namespace converter_sim {

inline constexpr int kDefaultTcpPort = 20108;

struct ConverterOptions {
  int tcpPort = kDefaultTcpPort;
  std::string serialDevice;     // empty: the in-process display
  int32_t baudRate = 9600;      // the converter's own serial speed
  int32_t displayBaudRate = 0;  // the in-process display's speed; 0: the same as baudRate
  bool telnetFirst = false;     // speak Telnet to every client from its first byte
  std::string logPath;
  std::string flashDump;
  std::string flashLoad;
  std::vector<display_sim::Fault> faults;
  bool help = false;
  bool version = false;
  DiscoveryOptions discovery;  // the UDP side
};

std::optional<ConverterOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace converter_sim
