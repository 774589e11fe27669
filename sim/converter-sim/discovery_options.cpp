#include "sim/converter-sim/discovery_options.h"

#include <arpa/inet.h>

#include <cctype>

#include "admin/core/tool_config.h"

namespace converter_sim {
namespace {

std::optional<std::array<uint8_t, 6>> ParseMac(const std::string& text) {
  std::array<uint8_t, 6> mac{};
  if (text.size() != 17) return std::nullopt;
  for (size_t i = 0; i < mac.size(); ++i) {
    const std::string pair = text.substr(3 * i, 2);
    if (i > 0 && text[3 * i - 1] != ':' && text[3 * i - 1] != '-') return std::nullopt;
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return std::nullopt;
    mac[i] = static_cast<uint8_t>(std::stoi(pair, nullptr, 16));
  }
  return mac;
}

std::optional<uint32_t> ParseAddress(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

// "8N1": data bits 5-8, parity N O E M S, stop bits 1-2, as a 16550 line control byte.
std::optional<uint8_t> ParseFraming(const std::string& text) {
  static const std::string kParity = "NOEMS";
  if (text.size() != 3 || text[0] < '5' || text[0] > '8' || (text[2] != '1' && text[2] != '2')) return std::nullopt;
  const size_t parity = kParity.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[1]))));
  if (parity == std::string::npos) return std::nullopt;
  SerialLine line;
  line = WithDataBits(line, *platform::DataBitsFromCode(text[0] - '0'));
  line = WithStopBits(line, text[2] == '2' ? platform::StopBits::Two : platform::StopBits::One);
  line = WithParity(line, *platform::ParityFromCode(static_cast<int>(parity)));
  return line.lineControl;
}

bool SixDigits(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string DiscoveryUsageText() {
  return "UDP side (the converter search of the administration tool):\n"
         "  --udp              answer the search on UDP port 1500 by broadcast and take\n"
         "                     configurations; it broadcasts, so use it only inside\n"
         "                     scripts/netns or on a network meant for it\n"
         "  --mac MAC          the converter's MAC, e.g. 00:1A:5A:00:00:01 (the default)\n"
         "  --ip A.B.C.D       the address it reports (default 127.0.0.1)\n"
         "  --mask A.B.C.D     the mask it reports (default 255.0.0.0)\n"
         "  --framing 8N1      the serial side's data bits, parity (N O E M S), stop bits\n"
         "  --access-code NNNNNN\n"
         "                     the code a configuration must carry (default:\n"
         "                     [converters] AccessCode of DisplayAdmin.conf beside\n"
         "                     converter-sim)\n";
}

OptionTaken TakeDiscoveryOption(const std::vector<std::string>& args, size_t& i, DiscoveryOptions& options,
                                std::string& error) {
  const std::string& arg = args[i];
  if (arg == "--udp") {
    options.enabled = true;
    return OptionTaken::Yes;
  }
  if (arg != "--mac" && arg != "--ip" && arg != "--mask" && arg != "--framing" && arg != "--access-code")
    return OptionTaken::No;
  if (i + 1 >= args.size()) {
    error = arg + " needs a value";
    return OptionTaken::Error;
  }
  const std::string& value = args[++i];
  bool ok = true;
  if (arg == "--mac") {
    options.mac = ParseMac(value);
    ok = options.mac.has_value();
  } else if (arg == "--ip") {
    options.address = ParseAddress(value);
    ok = options.address.has_value();
  } else if (arg == "--mask") {
    options.mask = ParseAddress(value);
    ok = options.mask.has_value();
  } else if (arg == "--framing") {
    options.lineControl = ParseFraming(value);
    ok = options.lineControl.has_value();
  } else {
    options.accessCode = value;
    ok = SixDigits(value);
  }
  if (!ok) {
    error = arg + ": \"" + value + "\" is not valid";
    return OptionTaken::Error;
  }
  return OptionTaken::Yes;
}

void ApplyDiscoveryOptions(const DiscoveryOptions& options, ConverterState& state) {
  if (options.mac) state.mac = *options.mac;
  if (options.address) state.address = *options.address;
  if (options.mask) state.mask = *options.mask;
  if (options.lineControl) state.configured.lineControl = *options.lineControl;
}

std::unique_ptr<UdpDiscovery> StartDiscovery(const DiscoveryOptions& options, ConverterState& state,
                                             SerialSide& serial, EventLoop& loop, ConverterLog& log,
                                             std::string& error) {
  error.clear();
  if (!options.enabled) return nullptr;
  std::string accessCode = options.accessCode;
  if (accessCode.empty() && !admin::ToolConfig::LoadBesideProgram().ConverterAccessCode(accessCode, error)) {
    return nullptr;
  }
  auto udp = UdpDiscovery::Open(state, accessCode, loop, log, error);
  if (!udp) return nullptr;
  udp->OnConfigured([&state, &serial, &log](const SerialLine& previous) {
    // A TCP client's own line lasts for its session; the new one comes when it goes.
    if (state.current == previous && serial.Apply(state.configured)) {
      state.current = state.configured;
      log.Note("serial side now " + Describe(state.current));
    }
  });
  return udp;
}

}  // namespace converter_sim
