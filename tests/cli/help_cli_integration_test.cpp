// displayctl's help: the whole usage, one command's own usage and options, and the
// columns of both lined up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/text_columns.h"
#include "tests/support/language_check.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

using testing_support::Lines;
using testing_support::ProgramResult;

ProgramResult Displayctl(const std::vector<std::string>& args) {
  return testing_support::RunProgram(testing_support::BinDir() + "/displayctl", args);
}

// Where a long form goes on: below the words after "displayctl".
constexpr size_t kFormGoesOn = 13;

// The character column where the meaning starts on each line of the usage that has one:
// after the form, past a run of at least two blanks; or on a line of its own below a long
// form, and on the lines it goes on over.
std::set<size_t> MeaningColumns(const std::string& help) {
  std::set<size_t> columns;
  const std::vector<std::string> lines = Lines(help);
  // The usage runs from below its heading to the first line that is neither a form nor indented deeper.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("  displayctl ", 0) != 0 && line.rfind("    ", 0) != 0) break;
    if (line.rfind("  displayctl ", 0) == 0) {
      const size_t gap = line.find("  ", 2);
      if (gap == std::string::npos) continue;
      columns.insert(cli::CharacterCount(line.substr(0, line.find_first_not_of(' ', gap))));
    } else if (line.find_first_not_of(' ') != kFormGoesOn) {
      columns.insert(line.find_first_not_of(' '));
    }
  }
  return columns;
}

// displayctl with nothing of the environment but `env`.
ProgramResult DisplayctlWith(const std::vector<std::string>& env, const std::vector<std::string>& args) {
  std::vector<std::string> all{"-i"};
  all.insert(all.end(), env.begin(), env.end());
  all.push_back(testing_support::BinDir() + "/displayctl");
  all.insert(all.end(), args.begin(), args.end());
  return testing_support::RunProgram("/usr/bin/env", all);
}

const std::vector<std::string> kCommands = {"check", "configure", "discover", "firmware", "list",
                                            "notify", "password", "ports", "send"};
const std::vector<std::vector<std::string>> kLanguages = {{"LANG=C.UTF-8"}, {"LANGUAGE=ru", "LC_ALL=C.UTF-8"}};

TEST(Help, EveryWayOfAskingForOneCommandGivesItsOwnUsage) {
  const ProgramResult reference = Displayctl({"help", "send"});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_EQ(reference.err, "");
  EXPECT_NE(reference.out.find("  displayctl send [--settings FILE] NUMBER TEXT\n    send TEXT to display NUMBER"),
            std::string::npos)
      << reference.out;
  EXPECT_NE(reference.out.find("--settings FILE"), std::string::npos);
  for (const char* code : {"0 ", "1 ", "8 ", "2 "})
    EXPECT_NE(reference.out.find("\n  " + std::string(code)), std::string::npos) << "exit status " << code;
  for (const auto& args : std::vector<std::vector<std::string>>{{"send", "--help"}, {"send", "-h"}, {"send", "5", "--help"}}) {
    const ProgramResult r = Displayctl(args);
    EXPECT_EQ(r.exitCode, 0) << args.back();
    EXPECT_EQ(r.out, reference.out) << args.back();
  }
}

TEST(Help, EachCommandsHelpShowsThatCommandOnly) {
  for (const std::string& command : kCommands) {
    const ProgramResult r = Displayctl({"help", command});
    EXPECT_EQ(r.exitCode, 0) << command;
    size_t forms = 0;
    for (const std::string& line : Lines(r.out)) {
      if (line.rfind("  displayctl ", 0) != 0) continue;
      ++forms;
      EXPECT_EQ(line.rfind("  displayctl " + command + " ", 0) == 0 || line == "  displayctl " + command, true)
          << command << ": " << line;
    }
    EXPECT_GE(forms, 1u) << r.out;
    EXPECT_EQ(MeaningColumns(r.out).size(), 1u) << r.out;
  }
}

TEST(Help, TheWholeUsageIsAlignedAndDocumentsTheExitStatus) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"help"}, {"-h"}}) {
    const ProgramResult r = Displayctl(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(MeaningColumns(r.out).size(), 1u) << r.out;
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  8 "})
      EXPECT_NE(r.out.find(status), std::string::npos) << status << r.out;
  }
  // Wrong usage: the same usage on standard error, status 2.
  const ProgramResult none = Displayctl({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(MeaningColumns(none.err).size(), 1u) << none.err;
}

// A terminal of the usual width shows every line whole, in either language, and the
// columns stay lined up where the meanings go on over several lines.
TEST(Help, EveryHelpFitsEightyColumnsInEitherLanguage) {
  std::vector<std::vector<std::string>> calls = {{"--help"}};
  for (const std::string& command : kCommands) calls.push_back({"help", command});
  for (const auto& env : kLanguages) {
    for (const auto& args : calls) {
      const ProgramResult r = DisplayctlWith(env, args);
      const std::string shown = env.front() + " " + args.back();
      ASSERT_EQ(r.exitCode, 0) << shown << ": " << r.err;
      EXPECT_EQ(testing_support::LinesWiderThan(r.out, 80), std::vector<std::string>{}) << shown;
      EXPECT_EQ(MeaningColumns(r.out).size(), 1u) << shown << ":\n" << r.out;
    }
  }
}

// The Russian help as a whole: forms and meanings put together name their placeholders
// alike, and no line leaves an English word between Russian ones.
TEST(Help, TheRussianHelpNamesItsPlaceholdersInRussian) {
  std::vector<std::vector<std::string>> calls = {{"--help"}};
  for (const std::string& command : kCommands) calls.push_back({"help", command});
  for (const auto& args : calls) {
    const ProgramResult r = DisplayctlWith(kLanguages.back(), args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& line : Lines(r.out))
      EXPECT_EQ(testing_support::EnglishWordsAmidRussian(line), std::vector<std::string>{}) << args.back() << ": " << line;
  }
  const ProgramResult send = DisplayctlWith(kLanguages.back(), {"help", "send"});
  EXPECT_NE(send.out.find("  displayctl send [--settings ФАЙЛ] НОМЕР ТЕКСТ\n"), std::string::npos) << send.out;
  EXPECT_NE(send.out.find("отправить ТЕКСТ на дисплей НОМЕР через драйвер"), std::string::npos) << send.out;
  EXPECT_NE(send.out.find("  --settings ФАЙЛ  читать дисплеи из ФАЙЛА"), std::string::npos) << send.out;
}

// How output reaches a console is a question of Windows only.
TEST(Help, TheLinuxHelpSpeaksOfNoWindowsConsole) {
  for (const auto& env : kLanguages) {
    const ProgramResult r = DisplayctlWith(env, {"--help"});
    EXPECT_EQ(r.out.find("Windows"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("UTF-8"), std::string::npos) << "the output's encoding is still named:\n" << r.out;
  }
}

TEST(Help, AWrongCallShowsTheUsageOfItsCommand) {
  const ProgramResult r = Displayctl({"list", "extra"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("  displayctl list [--settings FILE]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("  displayctl send"), std::string::npos) << "only the command that was called:\n" << r.err;
}

}  // namespace
