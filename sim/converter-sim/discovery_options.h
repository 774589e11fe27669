#pragma once
// converter-sim's options for its UDP side, and starting that side.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/converter-sim/converter_log.h"
#include "sim/converter-sim/converter_state.h"
#include "sim/converter-sim/event_loop.h"
#include "sim/converter-sim/serial_side.h"
#include "sim/converter-sim/udp_discovery.h"

namespace converter_sim {

struct DiscoveryOptions {
  bool enabled = false;  // --udp; off by default, since the UDP side broadcasts
  std::optional<std::array<uint8_t, 6>> mac;
  std::optional<uint32_t> address;  // host byte order
  std::optional<uint32_t> mask;
  std::optional<uint8_t> lineControl;
  std::string accessCode;  // empty: [converters] AccessCode of DisplayAdmin.conf beside the program
};

enum class OptionTaken { No, Yes, Error };
// Takes args[i] and its value when it is one of the options below; i then points at the last word taken.
OptionTaken TakeDiscoveryOption(const std::vector<std::string>& args, size_t& i, DiscoveryOptions& options,
                                std::string& error);
std::string DiscoveryUsageText();

// The converter's identity and framing from the options; call before the sides start.
void ApplyDiscoveryOptions(const DiscoveryOptions& options, ConverterState& state);

// With --udp, the UDP side, which hands a new serial line on to the serial side unless a
// TCP client has changed the line for its session. nullptr without --udp (error empty) or
// on failure (error set).
std::unique_ptr<UdpDiscovery> StartDiscovery(const DiscoveryOptions& options, ConverterState& state,
                                             SerialSide& serial, EventLoop& loop, ConverterLog& log,
                                             std::string& error);

}  // namespace converter_sim
