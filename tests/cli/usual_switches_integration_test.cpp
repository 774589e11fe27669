// The switches every command-line program of the package answers: --version names the
// program and the package's version, --help shows the usage on standard output within
// the usual 80 columns of a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/language_check.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "vorlan/package_version.h"

namespace {

using testing_support::ProgramResult;

const char* const kPrograms[] = {"displayctl", "display-sim", "converter-sim", "onec-host"};

ProgramResult RunProgramOfThePackage(const std::string& program, const std::vector<std::string>& args) {
  return testing_support::RunProgram(testing_support::BinDir() + "/" + program, args);
}

TEST(UsualSwitches, VersionNamesTheProgramAndThePackagesVersion) {
  for (const std::string program : kPrograms) {
    const ProgramResult r = RunProgramOfThePackage(program, {"--version"});
    EXPECT_EQ(r.exitCode, 0) << program << ": " << r.err;
    EXPECT_EQ(r.out, program + " (VorlanCD) " + vorlan::kPackageVersion + "\n");
    EXPECT_EQ(r.err, "") << program;
  }
}

TEST(UsualSwitches, HelpGoesToStandardOutputWithinEightyColumns) {
  for (const std::string program : kPrograms) {
    const ProgramResult r = RunProgramOfThePackage(program, {"--help"});
    EXPECT_EQ(r.exitCode, 0) << program << ": " << r.err;
    EXPECT_EQ(r.err, "") << program;
    EXPECT_NE(r.out.find("--version"), std::string::npos) << program << " lists it:\n" << r.out;
    EXPECT_EQ(testing_support::LinesWiderThan(r.out, 80), std::vector<std::string>{}) << program;
  }
}

}  // namespace
