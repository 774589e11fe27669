// displayctl's help: the whole usage, one command's own usage and options, and the
// columns of both lined up.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/text_columns.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;

ProgramResult Displayctl(const std::vector<std::string>& args) {
  return testing_support::RunProgram(testing_support::BinDir() + "/displayctl", args);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The character column where the meaning starts on each usage line that has one: after
// the form, past a run of at least two blanks; or on a line of its own below a long form.
std::set<size_t> MeaningColumns(const std::string& help) {
  std::set<size_t> columns;
  for (const std::string& line : Lines(help)) {
    if (line.rfind("  displayctl ", 0) == 0) {
      const size_t gap = line.find("  ", 2);
      if (gap == std::string::npos) continue;
      columns.insert(cli::CharacterCount(line.substr(0, line.find_first_not_of(' ', gap))));
    } else if (line.rfind("    ", 0) == 0) {
      columns.insert(line.find_first_not_of(' '));
    }
  }
  return columns;
}

TEST(Help, EveryWayOfAskingForOneCommandGivesItsOwnUsage) {
  const ProgramResult reference = Displayctl({"help", "send"});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_EQ(reference.err, "");
  EXPECT_NE(reference.out.find("  displayctl send [--settings FILE] NUMBER TEXT  "), std::string::npos) << reference.out;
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
  for (const std::string command : {"check", "configure", "discover", "firmware", "list", "notify", "password", "ports", "send"}) {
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

TEST(Help, AWrongCallShowsTheUsageOfItsCommand) {
  const ProgramResult r = Displayctl({"list", "extra"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("  displayctl list [--settings FILE]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("  displayctl send"), std::string::npos) << "only the command that was called:\n" << r.err;
}

}  // namespace
