#include "sim/converter-sim/converter_options.h"

#include "sim/common/standin_support.h"

namespace converter_sim {
using standin::ParseNumber;

std::string UsageText() {
  return "usage: converter-sim [options]\n"
         "The TCP side of an Ethernet-to-serial converter, with a display behind it.\n"
         "  --port N           listen on 127.0.0.1:N (default 20108; 0: any free port);\n"
         "                     prints 127.0.0.1:PORT; one client at a time, a new one\n"
         "                     replaces the old\n"
         "  --serial DEV       the display is on this serial device (e.g. a display-sim\n"
         "                     --pty link); without it the display is inside the\n"
         "                     converter\n"
         "  --baud N           the converter's serial speed in bit/s (default 9600); a\n"
         "                     client speaking RFC 2217 may change it for as long as it\n"
         "                     stays connected\n"
         "  --telnet-first     speak Telnet from the first byte, as RFC 2217 servers do:\n"
         "                     ask each client at once for ECHO, SUPPRESS-GO-AHEAD and\n"
         "                     BINARY both ways, and escape the display's bytes from\n"
         "                     the start\n"
         "  --version          print the version\n"
         "In-process display only:\n"
         "  --display-baud N   the display's own speed (default: the converter's)\n"
         "  --log FILE         append the display's frames and the converter's events\n"
         "                     to FILE\n"
         "  --flash-dump FILE  write the display's 8 KiB flash to FILE after every\n"
         "                     loader exit\n"
         "  --flash-load FILE  start with the flash holding FILE\n"
         "  --fault STEP:KIND  misbehave in the loader dialogue, as display-sim's --fault\n"
         "Without --telnet-first, a client that sends nothing but data is bridged byte for\n"
         "byte; one that sends IAC WILL COM-PORT-OPTION (or IAC DO) is spoken Telnet to\n"
         "(RFC 854, 856, 2217), and offered BINARY both ways.\n"
         "SIGINT or SIGTERM ends it.\n" +
         DiscoveryUsageText();
}

std::optional<ConverterOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  ConverterOptions options;
  bool displayOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto baudRateValue = [&](int32_t& out) {
      std::string text;
      long long number = 0;
      if (!value(text)) return false;
      if (!ParseNumber(text, 50, 4000000, number)) {
        error = arg + " needs a speed in bit/s";
        return false;
      }
      out = static_cast<int32_t>(number);
      return true;
    };
    std::string text;
    long long number = 0;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--port") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 0, 65535, number)) return error = "--port needs a port from 0 to 65535", std::nullopt;
      options.tcpPort = static_cast<int>(number);
    } else if (arg == "--serial") {
      if (!value(options.serialDevice)) return std::nullopt;
      if (options.serialDevice.empty()) return error = "--serial needs a device", std::nullopt;
    } else if (arg == "--baud") {
      if (!baudRateValue(options.baudRate)) return std::nullopt;
    } else if (arg == "--display-baud") {
      if (!baudRateValue(options.displayBaudRate)) return std::nullopt;
      displayOnly = true;
    } else if (arg == "--telnet-first") {
      options.telnetFirst = true;
    } else if (arg == "--log") {
      if (!value(options.logPath)) return std::nullopt;
    } else if (arg == "--flash-dump") {
      if (!value(options.flashDump)) return std::nullopt;
      displayOnly = true;
    } else if (arg == "--flash-load") {
      if (!value(options.flashLoad)) return std::nullopt;
      displayOnly = true;
    } else if (arg == "--fault") {
      if (!value(text)) return std::nullopt;
      auto fault = display_sim::ParseFault(text, error);
      if (!fault) return std::nullopt;
      options.faults.push_back(*fault);
      displayOnly = true;
    } else if (const OptionTaken taken = TakeDiscoveryOption(args, i, options.discovery, error);
               taken != OptionTaken::No) {
      if (taken == OptionTaken::Error) return std::nullopt;
    } else {
      error = "unknown argument: " + arg;
      return std::nullopt;
    }
  }
  if (displayOnly && !options.serialDevice.empty()) {
    error = "--display-baud, --flash-dump, --flash-load and --fault are for the in-process display, not --serial";
    return std::nullopt;
  }
  if (options.displayBaudRate == 0) options.displayBaudRate = options.baudRate;
  return options;
}

}  // namespace converter_sim
