#pragma once
// displayctl's commands. Each command lives in a file of its own and registers itself;
// displayctl.cpp only dispatches. Exit status: 0 success, 1 the job failed, 2 bad usage.
#include <string>
#include <vector>

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Command {
  std::string name;   // the first word on the command line, e.g. "send" or "firmware"
  std::string usage;  // one or more lines for the usage message, without the program name
  int (*run)(const std::vector<std::string>& args);  // the words after the name
};

struct CommandRegistrar {
  explicit CommandRegistrar(Command command);
};

// Prints the usage of every command to standard error and returns kExitUsage.
int UsageError(const std::string& message);

// The directory displayctl runs from; the driver, settings.ini and DisplayAdmin.conf lie there.
std::string ProgramDir();

}  // namespace cli
