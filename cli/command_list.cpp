// displayctl list: the displays the driver reads from a settings file.
#include <iomanip>
#include <iostream>
#include <utility>

#include "cli/command.h"
#include "driver/config.h"
#include "driver/display.h"
#include "platform/ansi.h"
#include "platform/file_read.h"
#include "platform/module_path.h"
#include "platform/profile.h"

namespace cli {
namespace {

std::string Connection(const driver::DisplaySection& s) {
  const std::string name = platform::ansi::ToUtf8(s.connectionName);
  if (s.useTcp) return "tcp " + name + ":" + std::to_string(s.connectionValue);
  return "serial " + (name.empty() ? std::string("(none)") : name) + " " + std::to_string(s.connectionValue);
}

int RunList(const std::vector<std::string>& args) {
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      path = args[++i];
    } else if (args[i].rfind("--settings=", 0) == 0 && args[i].size() > 11) {
      path = args[i].substr(11);
    } else {
      return UsageError("list: unexpected argument \"" + args[i] + "\"");
    }
  }
  if (path.empty()) path = platform::JoinPath(ProgramDir(), driver::kSettingsFileName);

  // A missing file reads as an empty list for the driver, but here it is most likely a wrong
  // path: it is named with the system's reason, as any file that cannot be read.
  std::string bytes, error;
  if (platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, error) != platform::FileReadStatus::Read) {
    std::cerr << "displayctl: " << path << ": " << error << "\n";
    return kExitFailed;
  }
  const platform::Profile settings = platform::Profile::Parse(std::move(bytes));
  const auto sections = driver::ReadDisplaySections(settings);

  std::cout << std::left << std::setw(6) << "INDEX" << ' ' << std::setw(8) << "NUMBER" << ' ' << std::setw(6)
            << "MODEL" << ' ' << std::setw(5) << "KEEP" << ' ' << "CONNECTION\n";
  for (const auto& s : sections)
    std::cout << std::setw(6) << s.index << ' ' << std::setw(8) << s.number << ' ' << std::setw(6) << s.model << ' '
              << std::setw(5) << (s.keepConnection ? "yes" : "no") << ' ' << Connection(s) << "\n";
  std::cout << std::flush;

  // Say why the driver stops where it does, when later sections exist.
  const int32_t next = static_cast<int32_t>(sections.size());
  if (next < driver::kMaxDisplaySections && settings.HasSection(driver::DisplaySectionName(next)))
    std::cerr << "note: " << driver::DisplaySectionName(next)
              << " has no usable fNum: the driver reads no further sections\n";
  else if (next == driver::kMaxDisplaySections && settings.HasSection(driver::DisplaySectionName(next)))
    std::cerr << "note: the driver reads at most " << driver::kMaxDisplaySections << " display sections\n";
  for (const auto& s : sections) {
    if (s.model != 0)
      std::cerr << "note: " << driver::DisplaySectionName(s.index) << " has model " << s.model
                << ", which the driver does not support\n";
    if (s.connectionName.size() > driver::kMaxFieldLength)
      std::cerr << "note: " << driver::DisplaySectionName(s.index) << " has a connection name over "
                << driver::kMaxFieldLength << " characters, which the driver leaves out\n";
  }
  return kExitOk;
}

const CommandRegistrar registrar({"list",
                                  "list [--settings FILE]             show the displays the driver reads "
                                  "(default: settings.ini beside displayctl)",
                                  RunList});

}  // namespace
}  // namespace cli
