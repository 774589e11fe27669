// displayctl ports: the serial ports the system knows, as DisplayAdmin's port list offers
// them (on Windows with the "\\.\" prefix, from the registry's SERIALCOMM key).
#include <iostream>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/translate.h"
#include "platform/serial_ports.h"

namespace cli {
namespace {

int RunPorts(const std::vector<std::string>& args) {
  if (!args.empty()) return UsageError(Fill(Tr("ports: unexpected argument \"%s\""), {args[0]}));
  const auto ports = platform::SerialPortNames();
  if (!ports) {
    return Fail(Tr("the system's list of serial ports cannot be read"));
  }
  for (const std::string& port : *ports) std::cout << port << "\n";
  return kExitOk;
}

const CommandRegistrar registrar(
    {"ports", std::string("ports\t") + Tr("list the serial ports the system knows"), RunPorts});

}  // namespace
}  // namespace cli
