#pragma once
// displayctl's commands. Each command lives in a file of its own and registers itself;
// displayctl.cpp only dispatches and prints the usage.
#include <string>
#include <vector>

namespace cli {

// Exit status of every command: 0 the job was done, 1 it failed (for send: the text was not
// sent), 2 wrong usage; send answers 8 when no display has the number, and an upload stopped
// by Ctrl-C ends with 130, as a shell reports a program ended by it.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoSuchDisplay = 8;
constexpr int kExitInterrupted = 130;

struct Command {
  std::string name;  // the first word on the command line, e.g. "send" or "firmware"
  // One line per form of the command, without the program name: the form, a tab, what it
  // does (two or more spaces also separate them; a line that starts with a blank goes on
  // with the line before). The columns are aligned when printed.
  std::string usage;
  int (*run)(const std::vector<std::string>& args);  // the words after the name
  // What "displayctl help NAME" adds below the usage: lines of "option<tab>meaning" are
  // aligned as a table, other lines are printed as they are.
  std::string details = {};
};

struct CommandRegistrar {
  explicit CommandRegistrar(Command command);
};

// Prints `message` and the usage of the command being run (of every command before one
// is chosen) to standard error and returns kExitUsage.
int UsageError(const std::string& message);

// The directory displayctl runs from; the driver lies there.
std::string ProgramDir();
// Whether the package's settings folder holds the technician's files.
bool SettingsInPackageFolder();

}  // namespace cli
