// displayctl check: says for each display of a settings file whether it will receive texts,
// and why not.
#include <iostream>
#include <optional>

#include "cli/check_report.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/settings_check.h"
#include "cli/translate.h"
#include "driver/core/display_sections.h"

namespace cli {
namespace {

int RunCheck(const std::vector<std::string>& args) {
  OptionParser parser;
  std::string path;
  bool connect = false, json = false;
  parser.Settings(path, Tr("--settings needs a file name"));
  parser.Flag("--connect", connect);
  parser.Flag("--json", json);
  parser.MostWords(0);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError("check: " + error);
  const bool given = parser.Given("--settings");

  // The driver would take a missing or unreadable file as one without displays; here it
  // is named with the system's reason.
  const std::optional<platform::Profile> settings = driver::core::ReadSettingsFile(path, error);
  if (!settings) return Fail(path + ": " + error);
  const auto verdicts = CheckSettings(*settings, connect);
  if (json) PrintCheckJson(std::cout, path, verdicts, connect);
  else PrintCheckTable(std::cout, verdicts, connect);
  // Which file was read: beside displayctl (the zip) or the package's settings folder.
  if (!json)
    std::cout << Fill(!given && SettingsInPackageFolder() ? Tr("Settings file: %s (the settings folder of the installed package)")
                                                          : Tr("Settings file: %s"),
                      {path})
              << "\n";
  std::cout << std::flush;
  bool all = !verdicts.empty();
  for (const DisplayVerdict& d : verdicts) all = all && d.ReceivesTexts();
  return all ? kExitOk : kExitFailed;
}

const CommandRegistrar registrar({
    "check",
    std::string("check [--settings FILE] [--connect] [--json]\t") +
        Tr("say for each display whether it will receive texts, and why not"),
    RunCheck,
    std::string("--settings FILE\t") + Tr("read FILE (default: settings.ini beside displayctl, or in the settings folder of the installed package)") + "\n" +
        "--connect\t" + Tr("also connect to the converters (a till that keeps its connection to one loses it meanwhile)") +
        "\n" + "--json\t" + Tr("the same as JSON, for scripts") + "\n" + Tr("exit status:") + "\n" + "0\t" +
        Tr("every display can receive texts") + "\n" + "1\t" + Tr("a display cannot, or the file cannot be read") +
        "\n" + "2\t" + Tr("wrong usage"),
});

}  // namespace
}  // namespace cli
