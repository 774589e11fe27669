#include "sim/display-sim/sim_options.h"

#include "sim/common/standin_support.h"

namespace display_sim {
using standin::ParseNumber;

std::string UsageText() {
  return "usage: display-sim (--pty LINK | --tcp PORT) [options]\n"
         "A virtual customer display of two rows of twenty characters.\n"
         "  --pty LINK         open a pseudo-terminal; LINK becomes a symbolic link to\n"
         "                     the end a driver opens, and that path is printed\n"
         "  --tcp PORT         listen on 127.0.0.1:PORT instead (0: any free port); one\n"
         "                     client at a time, a new connection replaces the old;\n"
         "                     prints 127.0.0.1:PORT\n"
         "  --baud N           the display's own speed in bit/s (default 9600, as a\n"
         "                     display is delivered; a settings.ini section without\n"
         "                     fComBaudRate sends 4800)\n"
         "  --log FILE         append every frame received and every event to FILE\n"
         "  --quiet            draw nothing on the terminal\n"
         "  --flash-dump FILE  write the 8 KiB flash to FILE after every loader exit and\n"
         "                     at the end\n"
         "  --flash-load FILE  start with the flash holding FILE (the rest erased)\n"
         "  --fault STEP:KIND[:MS][@N]\n"
         "                     misbehave in the loader dialogue; STEP is restart,\n"
         "                     identify, erase, address, data or exit; KIND is silent,\n"
         "                     wrong, extra, extra-after:MS or late:MS; @N only at the\n"
         "                     N-th time of that step (may repeat)\n"
         "  --version          print the version\n"
         "The rows are decoded from the ANSI code page (windows-1251 unless\n"
         "VORLANCD_CODEPAGE names another). SIGINT or SIGTERM ends it and removes the\n"
         "link.\n";
}

std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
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
    std::string text;
    long long number = 0;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--pty") {
      if (!value(options.ptyLink)) return std::nullopt;
      if (options.ptyLink.empty()) return error = "--pty needs a path", std::nullopt;
    } else if (arg == "--tcp") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 0, 65535, number)) return error = "--tcp needs a port from 0 to 65535", std::nullopt;
      options.tcpPort = static_cast<int>(number);
    } else if (arg == "--baud") {
      if (!value(text)) return std::nullopt;
      if (!ParseNumber(text, 50, 4000000, number)) return error = "--baud needs a speed in bit/s", std::nullopt;
      options.baudRate = static_cast<int32_t>(number);
    } else if (arg == "--log") {
      if (!value(options.logPath)) return std::nullopt;
    } else if (arg == "--flash-dump") {
      if (!value(options.flashDump)) return std::nullopt;
    } else if (arg == "--flash-load") {
      if (!value(options.flashLoad)) return std::nullopt;
    } else if (arg == "--fault") {
      if (!value(text)) return std::nullopt;
      auto fault = ParseFault(text, error);
      if (!fault) return std::nullopt;
      options.faults.push_back(*fault);
    } else {
      error = "unknown argument: " + arg;
      return std::nullopt;
    }
  }
  if (options.help || options.version) return options;
  if (options.ptyLink.empty() == (options.tcpPort < 0)) {
    error = "give exactly one of --pty LINK and --tcp PORT";
    return std::nullopt;
  }
  return options;
}

}  // namespace display_sim
