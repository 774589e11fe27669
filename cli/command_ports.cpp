// displayctl ports: the serial ports the system knows, as DisplayAdmin's port list offers
// them (on Windows with the "\\.\" prefix, from the registry's SERIALCOMM key).
#include <iostream>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/translate.h"
#include "platform/serial_ports.h"

namespace cli {
namespace {

int RunPorts(const std::vector<std::string>& args) {
  OptionParser parser;
  parser.MostWords(0);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError("ports: " + error);
  const auto ports = platform::SerialPortNames();
  if (!ports) return Fail(Tr("the system's list of serial ports cannot be read"));
  for (const std::string& port : *ports) std::cout << port << "\n";
  return kExitOk;
}

const CommandRegistrar registrar(
    {"ports", std::string("ports\t") + Tr("list the serial ports the system knows"), RunPorts});

}  // namespace
}  // namespace cli
