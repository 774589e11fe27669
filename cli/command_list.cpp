// displayctl list: the displays the driver reads from a settings file.
#include <iostream>
#include <optional>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/printable_text.h"
#include "cli/text_columns.h"
#include "cli/translate.h"
#include "driver/core/display_sections.h"
#include "driver/core/display.h"
#include "platform/ansi.h"
#include "platform/profile.h"

namespace cli {
namespace {

// The connection name comes from the file: shown, never obeyed by the terminal.
std::string Connection(const driver::core::DisplaySection& s) {
  const std::string name = PrintableText(platform::ansi::ToUtf8(s.connectionName));
  if (s.linkKind == settings_ini::LinkKind::Tcp) return "tcp " + name + ":" + std::to_string(s.connectionValue);
  return "serial " + (name.empty() ? std::string(Tr("(none)")) : name) + " " + std::to_string(s.connectionValue);
}

int RunList(const std::vector<std::string>& args) {
  OptionParser parser;
  std::string path;
  parser.Settings(path, Tr("--settings needs a file name"));
  parser.MostWords(0);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError("list: " + error);

  // A missing file reads as an empty list for the driver, but here it is most likely a wrong
  // path: it is named with the system's reason, as any file that cannot be read.
  const std::optional<platform::Profile> read = driver::core::ReadSettingsFile(path, error);
  if (!read) return Fail(path + ": " + error);
  const platform::Profile& settings = *read;
  const auto sections = driver::core::ReadDisplaySections(settings);

  std::vector<std::vector<std::string>> rows{{Tr("INDEX"), Tr("NUMBER"), Tr("MODEL"), Tr("KEEP"), Tr("CONNECTION")}};
  for (const auto& s : sections)
    rows.push_back({std::to_string(s.index), s.number, std::to_string(s.model),
                    s.keepConnection ? Tr("yes") : Tr("no"), Connection(s)});
  std::cout << AlignColumns(rows, {"", 1, {6, 8, 6, 5}}) << std::flush;

  // Say why the driver stops where it does, when later sections exist.
  const int32_t next = static_cast<int32_t>(sections.size());
  if (next < driver::core::kMaxDisplaySections && settings.HasSection(driver::core::DisplaySectionName(next)))
    std::cerr << Fill(Tr("note: %s has no usable fNum: the driver reads no further sections"),
                      {driver::core::DisplaySectionName(next)})
              << "\n";
  else if (next == driver::core::kMaxDisplaySections && settings.HasSection(driver::core::DisplaySectionName(next)))
    std::cerr << Fill(Tr("note: the driver reads at most %s display sections"),
                      {std::to_string(driver::core::kMaxDisplaySections)})
              << "\n";
  for (const auto& s : sections) {
    if (s.model != 0)
      std::cerr << Fill(Tr("note: %s has model %s, which the driver does not support"),
                        {driver::core::DisplaySectionName(s.index), std::to_string(s.model)})
                << "\n";
    if (s.connectionName.size() > driver::core::kMaxFieldLength)
      std::cerr << Fill(Tr("note: %s has a connection name over %s characters, which the driver leaves out"),
                        {driver::core::DisplaySectionName(s.index), std::to_string(driver::core::kMaxFieldLength)})
                << "\n";
  }
  return kExitOk;
}

const CommandRegistrar registrar({
    "list",
    std::string("list [--settings FILE]\t") + Tr("show the displays the driver reads"),
    RunList,
    std::string("--settings FILE\t") + Tr("read FILE (default: settings.ini beside displayctl, or in the settings folder of the installed package)"),
});

}  // namespace
}  // namespace cli
