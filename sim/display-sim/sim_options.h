#pragma once
// The command line of display-sim.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/settings_ini.h"
#include "sim/display-sim/fault_plan.h"

namespace display_sim {

struct SimOptions {
  std::string ptyLink;  // --pty LINK
  int tcpPort = -1;     // --tcp PORT (0: any free port, printed)
  int32_t baudRate = settings_ini::kDeliveredBaudRate;  // as a display is delivered
  std::string logPath;
  bool quiet = false;
  std::string flashDump;
  std::string flashLoad;
  std::vector<Fault> faults;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name; an error text when they make no sense.
std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace display_sim
