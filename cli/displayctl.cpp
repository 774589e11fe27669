// displayctl: the technician's command-line companion for a till without a desktop, and for scripts.
#include <algorithm>
#include <iostream>
#include <map>

#include "admin/core/technician_files.h"
#include "cli/command.h"
#include "cli/text_columns.h"
#include "cli/translate.h"
#include "platform/console.h"
#include "platform/program_args.h"

namespace cli {
namespace {

// A form longer than this gets its explanation on the next line, so that one long form
// does not push every explanation to the right edge.
constexpr std::size_t kWidestForm = 46;

std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

// The command being run, once the dispatcher has chosen it.
const Command* current = nullptr;

// "form<tab>meaning", or "form  meaning" split at its first run of two blanks.
std::vector<std::string> SplitUsageLine(const std::string& line) {
  const size_t tab = line.find('\t');
  if (tab != std::string::npos) {
    const size_t meaning = line.find_first_not_of('\t', tab);
    return {line.substr(0, tab), meaning == std::string::npos ? std::string() : line.substr(meaning)};
  }
  const size_t blanks = line.find("  ");
  if (blanks == std::string::npos) return {line};
  const size_t meaning = line.find_first_not_of(' ', blanks);
  return {line.substr(0, blanks), meaning == std::string::npos ? std::string() : line.substr(meaning)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The forms and meanings of the commands, as rows of "displayctl FORM" and "MEANING".
std::vector<std::vector<std::string>> UsageRows(const std::vector<const Command*>& commands) {
  std::vector<std::vector<std::string>> rows;
  for (const Command* command : commands) {
    for (const std::string& line : Lines(command->usage)) {
      const size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      if (first > 0) {
        // The meaning goes on from the line before, in its column.
        rows.push_back({"", line.substr(first)});
        continue;
      }
      auto cells = SplitUsageLine(line);
      cells[0] = "displayctl " + cells[0];
      rows.push_back(std::move(cells));
    }
  }
  return rows;
}

std::string UsageText(const std::vector<const Command*>& commands) {
  std::vector<std::vector<std::string>> rows = UsageRows(commands);
  // Forms too wide for the column: their meaning on a line of its own below, in the column.
  std::size_t column = 0;
  for (const auto& row : rows)
    if (CharacterCount(row[0]) <= kWidestForm) column = std::max(column, CharacterCount(row[0]));
  std::vector<std::vector<std::string>> laidOut;
  for (auto& row : rows) {
    if (CharacterCount(row[0]) > kWidestForm && row.size() > 1) {
      laidOut.push_back({row[0]});
      laidOut.push_back({"", row[1]});
    } else {
      laidOut.push_back(std::move(row));
    }
  }
  return std::string(Tr("usage:")) + "\n" + AlignColumns(laidOut, {"  ", 2, {column}});
}

// Lines with a tab form aligned tables; the others are printed as they stand.
std::string DetailsText(const std::string& details) {
  std::string out;
  std::vector<std::vector<std::string>> table;
  const auto flush = [&] {
    out += AlignColumns(table, {"  ", 2});
    table.clear();
  };
  for (const std::string& line : Lines(details)) {
    if (line.find('\t') != std::string::npos) {
      auto cells = SplitUsageLine(line.substr(line.find_first_not_of(' ')));
      table.push_back(std::move(cells));
    } else {
      flush();
      out += line + "\n";
    }
  }
  flush();
  return out;
}

std::string ExitStatusText() {
  return std::string(Tr("exit status:")) + "\n" +
         AlignColumns({{"0", Tr("done (send: the text was sent)")},
                       {"1", Tr("the job failed (send: the text was not sent, the reason follows the result code; check: a "
                                "display cannot receive texts)")},
                       {"2", Tr("wrong usage")},
                       {"8", Tr("send: no display has that number")},
                       {"130", Tr("firmware upload: stopped by Ctrl-C")}},
                      {"  ", 2});
}

std::string AllCommandsHelp() {
  std::vector<const Command*> all;
  for (const auto& [name, command] : Commands()) all.push_back(&command);
  return UsageText(all) + Tr("\"displayctl help COMMAND\" or \"displayctl COMMAND --help\" shows a command's options.") +
         "\n" + ExitStatusText() +
         Tr("Output: text in a Windows console is written as characters (any code page); redirected to a file or a "
            "pipe it is UTF-8.") +
         "\n";
}

std::string CommandHelp(const Command& command) {
  std::string text = UsageText({&command});
  if (!command.details.empty()) text += DetailsText(command.details);
  return text;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace

CommandRegistrar::CommandRegistrar(Command command) { Commands().emplace(command.name, std::move(command)); }

int UsageError(const std::string& message) {
  if (!message.empty()) std::cerr << "displayctl: " << message << "\n";
  std::cerr << (current != nullptr ? CommandHelp(*current) : AllCommandsHelp()) << std::flush;
  return kExitUsage;
}

namespace {

int Main(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    if (args.size() == 1) {
      std::cout << AllCommandsHelp() << std::flush;
      return kExitOk;
    }
    const auto it = Commands().find(args[1]);
    if (args.size() > 2) return UsageError(Tr("help takes one command"));
    if (it == Commands().end()) return UsageError(Fill(Tr("unknown command \"%s\""), {args[1]}));
    std::cout << CommandHelp(it->second) << std::flush;
    return kExitOk;
  }
  const auto it = Commands().find(args[0]);
  if (it == Commands().end()) return UsageError(Fill(Tr("unknown command \"%s\""), {args[0]}));
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (AsksForHelp(rest)) {
    std::cout << CommandHelp(it->second) << std::flush;
    return kExitOk;
  }
  current = &it->second;
  return it->second.run(rest);
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  platform::console::UseUnicodeConsoleOutput();
  // On a till the Windows package set up, as DisplayAdmin does at its first start.
  admin::MakeMissingTechnicianFiles(admin::InstalledTechnicianFilePlaces());
  return cli::Main(platform::ProgramArguments(argc, argv));
}
