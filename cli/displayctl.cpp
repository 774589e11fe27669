// displayctl: the technician's command-line companion for a till without a desktop, and for scripts.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>

#include "admin/core/technician_files.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/text_columns.h"
#include "cli/translate.h"
#include "platform/closed_pipe.h"
#include "platform/console.h"
#include "platform/program_args.h"
#include "vorlan/package_version.h"

namespace cli {
namespace {

// A form longer than this gets its explanation on the next line, so that one long form
// does not push every explanation to the right edge.
constexpr std::size_t kWidestForm = 34;
// The help fits a terminal of the usual width.
constexpr std::size_t kLineWidth = 80;
// The indent of a form's further lines: below the words after "displayctl".
constexpr std::size_t kFormGoesOn = 13;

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

// The placeholders of forms and options in the user's language, so that they read as the
// meanings name them: "FILE" is "ФАЙЛ" in Russian. Single letters and names (MAC, WPARAM)
// stay as they are.
std::string WithPlaceholdersTranslated(const std::string& form) {
  static const std::pair<std::string, std::string> kPlaceholders[] = {
      {"FILE", Tr("FILE")}, {"NUMBER", Tr("NUMBER")}, {"TEXT", Tr("TEXT")}, {"DEV", Tr("DEV")},
      {"HOST", Tr("HOST")}, {"MS", Tr("MS")},         {"IN", Tr("IN")},     {"OUT", Tr("OUT")},
  };
  const auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  for (size_t i = 0; i < form.size();) {
    size_t end = i;
    while (end < form.size() && form[end] >= 'A' && form[end] <= 'Z') ++end;
    const bool whole = end > i && (i == 0 || !isWordCharacter(form[i - 1])) &&
                       (end == form.size() || !isWordCharacter(form[end]));
    const std::string word = form.substr(i, std::max(end, i + 1) - i);
    const auto* found = std::find_if(std::begin(kPlaceholders), std::end(kPlaceholders),
                                     [&](const auto& p) { return whole && p.first == word; });
    out += found != std::end(kPlaceholders) ? found->second : word;
    i += word.size();
  }
  return out;
}

// A form cut into lines at its blanks outside brackets, so that an option keeps its value:
// the first line `first` characters at most, the others `next`.
std::vector<std::string> FormLines(const std::string& form, std::size_t first, std::size_t next) {
  std::vector<std::string> groups(1);
  int depth = 0;
  for (const char c : form) {
    if (c == ' ' && depth == 0) {
      if (!groups.back().empty()) groups.emplace_back();
      continue;
    }
    depth += (c == '[' || c == '(') ? 1 : (c == ']' || c == ')') ? -1 : 0;
    groups.back() += c;
  }
  std::vector<std::string> lines(1);
  for (const std::string& group : groups) {
    const std::size_t width = lines.size() == 1 ? first : next;
    if (!lines.back().empty() && CharacterCount(lines.back()) + 1 + CharacterCount(group) > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += group;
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
      cells[0] = "displayctl " + WithPlaceholdersTranslated(cells[0]);
      rows.push_back(std::move(cells));
    }
  }
  return rows;
}

std::string UsageText(const std::vector<const Command*>& commands) {
  const ColumnLayout layout{"  ", 2, {}, kLineWidth};
  std::vector<std::vector<std::string>> rows = UsageRows(commands);
  // Forms too wide for the column: their meaning on a line of its own below, in the column.
  std::size_t column = 0;
  for (const auto& row : rows)
    if (CharacterCount(row[0]) <= kWidestForm) column = std::max(column, CharacterCount(row[0]));
  std::vector<std::vector<std::string>> laidOut;
  for (auto& row : rows) {
    if (CharacterCount(row[0]) > kWidestForm && row.size() > 1) {
      const std::size_t room = kLineWidth - layout.indent.size();
      const std::vector<std::string> form = FormLines(row[0], room, room - (kFormGoesOn - layout.indent.size()));
      laidOut.push_back({form[0]});
      for (size_t i = 1; i < form.size(); ++i)
        laidOut.push_back({std::string(kFormGoesOn - layout.indent.size(), ' ') + form[i]});
      laidOut.push_back({"", row[1]});
    } else {
      laidOut.push_back(std::move(row));
    }
  }
  ColumnLayout aligned = layout;
  aligned.minWidths = {column};
  return std::string(Tr("usage:")) + "\n" + AlignColumns(laidOut, aligned);
}

// Text of its own lines, each cut to the help's width.
std::string Paragraphs(const std::string& text) { return AlignColumns({{text}}, {"", 1, {}, kLineWidth}); }

// Lines with a tab form aligned tables; the others are printed as they stand.
std::string DetailsText(const std::string& details) {
  std::string out;
  std::vector<std::vector<std::string>> table;
  const auto flush = [&] {
    out += AlignColumns(table, {"  ", 2, {}, kLineWidth});
    table.clear();
  };
  for (const std::string& line : Lines(details)) {
    if (line.find('\t') != std::string::npos) {
      auto cells = SplitUsageLine(line.substr(line.find_first_not_of(' ')));
      cells[0] = WithPlaceholdersTranslated(cells[0]);
      table.push_back(std::move(cells));
    } else {
      flush();
      out += Paragraphs(line);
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
                       {"8", Tr("send, display set, display remove: no display has that number")},
                       {"130", Tr("firmware upload: stopped by Ctrl-C")}},
                      {"  ", 2, {}, kLineWidth});
}

std::string OutputText() {
  return platform::console::WritesCharactersToConsole()
             ? Tr("Output: text in a Windows console is written as characters (any code page); redirected to a file "
                  "or a pipe it is UTF-8.")
             : Tr("Output: UTF-8, whatever the locale.");
}

std::string AllCommandsHelp() {
  std::vector<const Command*> all;
  for (const auto& [name, command] : Commands()) all.push_back(&command);
  return UsageText(all) +
         Paragraphs(Tr("\"displayctl help COMMAND\" or \"displayctl COMMAND --help\" shows a command's options; "
                       "\"displayctl --version\" its version.")) +
         ExitStatusText() + Paragraphs(OutputText());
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
  if (!message.empty()) Tell(message);
  std::cerr << (current != nullptr ? CommandHelp(*current) : AllCommandsHelp()) << std::flush;
  return kExitUsage;
}

namespace {

int Main(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("");
  if (args[0] == "--version") {
    if (args.size() > 1) return UsageError(Tr("--version takes nothing"));
    std::cout << vorlan::VersionLine("displayctl") << "\n" << std::flush;
    return kExitOk;
  }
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
  // A reader that goes away (| head) must not end an upload half-way: its lines are dropped.
  platform::IgnoreClosedPipes();
  // On a till the Windows package set up, as DisplayAdmin does at its first start.
  admin::MakeMissingTechnicianFiles(admin::InstalledTechnicianFilePlaces());
  return cli::Main(platform::ProgramArguments(argc, argv));
}
