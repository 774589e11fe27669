// displayctl check and the code page the driver converts texts with: anything but the
// display's own windows-1251 is warned about, since Cyrillic would not reach the glass.
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;

// displayctl check of one display on a free pseudo-terminal, with VORLANCD_CODEPAGE as
// given (unset when null).
ProgramResult CheckWithCodePage(const char* codePage, bool json) {
  testing_support::TempDir dir;
  testing_support::PseudoTerminal display;
  testing_support::WriteFile(dir.File("settings.ini"),
                             "[VORLANCD0]\nfNum=1\nfComBaudRate=9600\nfComPortName=" + display.SlavePath() + "\n");
  if (codePage) setenv("VORLANCD_CODEPAGE", codePage, 1);
  std::vector<std::string> args{"check", "--settings", dir.File("settings.ini")};
  if (json) args.push_back("--json");
  ProgramResult r = testing_support::RunProgram(testing_support::BinDir() + "/displayctl", args);
  unsetenv("VORLANCD_CODEPAGE");
  return r;
}

TEST(CheckCodePage, AnythingButTheDisplaysOwnPageIsWarnedAbout) {
  const std::string question =
      "warning: the driver converts texts to the code page CP1252, not to windows-1251, the display's own: Cyrillic "
      "would show as \"?\"\n";
  const std::string other =
      "warning: the driver converts texts to the code page KOI8-R, not to windows-1251, the display's own: Cyrillic "
      "would show as other characters\n";
  struct Case {
    const char* codePage;
    std::string warning;  // the table's last line; empty: none
  } cases[] = {
      {nullptr, ""},
      {"CP1251", ""},
      {"WINDOWS-1251", ""},  // another name of the same page
      {"CP1252", question},
      {"KOI8-R", other},
  };
  for (const Case& c : cases) {
    const char* name = c.codePage ? c.codePage : "(unset)";
    const ProgramResult r = CheckWithCodePage(c.codePage, false);
    EXPECT_EQ(r.exitCode, 0) << name << ": a warning does not stop the texts\n" << r.out;
    const bool warned = r.out.find("warning: the driver converts") != std::string::npos;
    EXPECT_EQ(warned, !c.warning.empty()) << name << "\n" << r.out;
    if (!c.warning.empty()) {
      // A line of its own after the table, before the line that names the file.
      EXPECT_NE(r.out.find("\n" + c.warning + "Settings file: "), std::string::npos) << name << "\n" << r.out;
    }
  }
}

TEST(CheckCodePage, TheJsonNamesThePageAndCarriesTheWarning) {
  ProgramResult r = CheckWithCodePage("CP1252", true);
  EXPECT_NE(r.out.find(",\"codePage\":\"CP1252\",\"codePageWarning\":\"warning: the driver converts texts to the code "
                       "page CP1252, not to windows-1251, the display's own: Cyrillic would show as \\\"?\\\"\","),
            std::string::npos)
      << r.out;
  r = CheckWithCodePage(nullptr, true);
  EXPECT_NE(r.out.find(",\"codePage\":\"CP1251\",\"displays\":["), std::string::npos) << r.out;
}

}  // namespace
