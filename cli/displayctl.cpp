// displayctl: the technician's command-line companion for a till without a desktop, and for scripts.
#include <cstdio>
#include <iostream>
#include <map>

#include "cli/command.h"
#include "platform/console.h"
#include "platform/module_path.h"
#include "platform/program_args.h"

namespace cli {
namespace {
std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}
}  // namespace

CommandRegistrar::CommandRegistrar(Command command) { Commands().emplace(command.name, std::move(command)); }

int UsageError(const std::string& message) {
  if (!message.empty()) std::cerr << "displayctl: " << message << "\n";
  std::cerr << "usage:\n";
  for (const auto& [name, command] : Commands()) std::cerr << "  displayctl " << command.usage << "\n";
  std::cerr << "Output: text in a Windows console is written as characters (any code page); "
               "redirected to a file or a pipe it is UTF-8.\n";
  return kExitUsage;
}

std::string ProgramDir() { return platform::ExecutableDirectory(); }

}  // namespace cli

int main(int argc, char** argv) {
  platform::console::UseUnicodeConsoleOutput();
  std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  if (args.empty()) return cli::UsageError("");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    cli::UsageError("");
    return cli::kExitOk;
  }
  auto& commands = cli::Commands();
  auto it = commands.find(args[0]);
  if (it == commands.end()) return cli::UsageError("unknown command \"" + args[0] + "\"");
  return it->second.run(std::vector<std::string>(args.begin() + 1, args.end()));
}
