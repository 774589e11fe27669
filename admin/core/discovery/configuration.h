#pragma once
// Turning the window's parameter fields into a configuration datagram for one converter.
#include <string>

#include "admin/core/discovery/line_control.h"
#include "admin/core/tool_config.h"

namespace admin::discovery {

inline constexpr char kInvalidAddressMessage[] = "Ошибка в IP адресе.";

// The fields the configuration reads; address and mask are written back normalised.
struct ConfigurationFields {
  std::string address;
  std::string mask;
  std::string baudRate;
  Framing framing;
};

enum class ConfigurationResult {
  Ready,           // datagram holds the 40 bytes to broadcast
  NoRowChosen,     // address and mask were cleared; nothing to say
  InvalidAddress,  // show kInvalidAddressMessage and focus the address field
  Failed,          // a conversion error or the access code missing; error holds the text
};

struct ConfigurationOutcome {
  ConfigurationResult result = ConfigurationResult::Failed;
  std::string datagram;
  std::string error;
};

// macText is the chosen row's MAC text, nullptr when no row is chosen. The steps run in
// a fixed order and the first that fails ends it; what earlier steps wrote back stays.
ConfigurationOutcome PrepareConfiguration(const std::string* macText, ConfigurationFields& fields,
                                          const ToolConfig& config);

}  // namespace admin::discovery
