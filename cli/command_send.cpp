// displayctl send: reads the displays of a settings file into the driver's display table,
// as the driver's reload does, and sends a text to a display by its logical number, as the
// tool's connection test does; a text that is not sent is reported with the system's reason,
// and for a serial device another program holds, with who holds it (as DisplayAdmin logs it).
#include <cstdint>
#include <iostream>

#include "admin/core/connection_test.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/send_command_line.h"
#include "cli/translate.h"
#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "platform/ansi.h"
#include "platform/link_failure.h"

namespace cli {
namespace {

int RunSend(const std::vector<std::string>& args) {
  OptionParser parser;
  std::string path;
  parser.Settings(path, Tr("--settings needs a file name"));
  // The text is sent as it stands, even when it starts with "--".
  parser.UnknownOptionsAreWords();
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) return UsageError("send: " + error);
  if (words.size() != 2) return UsageError(Tr("send: expected NUMBER and TEXT"));
  const auto number = ParseWholeNumber(words[0], INT32_MIN, INT32_MAX);
  if (!number) return UsageError(Fill(Tr("send: \"%s\" is not a display number"), {words[0]}));
  const std::string text = platform::ansi::FromUtf8(UnescapeLineBreaks(words[1]));

  driver::core::CDisplayTable table;
  if (!table.LoadFrom(path, &error)) return Fail(Fill(Tr("%s: %s; nothing was sent"), {path, error}));
  // The key as the driver's gw1 makes it from a number.
  const std::string key = std::to_string(*number);
  const int32_t result = table.Send(key.c_str(), text.c_str());
  std::cout << result << ": " << Tr(driver::core::ResultMeaning(result));
  const driver::core::Display* display = table.Find(key.c_str());
  if (result != driver::core::kDone && display != nullptr) {
    if (const platform::LinkFailure& failure = display->Failure(); !failure.text.empty()) {
      std::cout << ": " << failure.text;
      // Only a serial device is ever busy (a display with no TCP port is opened as one).
      const std::string holders = failure.kind == platform::LinkFailureKind::Busy
                                      ? admin::DeviceHolders(platform::ProbeSerialDevice(display->ConnectionName()))
                                      : std::string();
      if (!holders.empty()) std::cout << ": " << Fill(Tr("held by %s"), {holders});
    }
  }
  std::cout << "\n";
  return SendExitStatus(result);
}

const CommandRegistrar registrar({
    "send",
    std::string("send [--settings FILE] NUMBER TEXT\t") + Tr("send TEXT to display NUMBER through the driver"),
    RunSend,
    std::string(Tr("\\n in TEXT starts the next line; \\\\ is a backslash.")) + "\n" +
        "--settings FILE\t" + Tr("read the displays from FILE (default: settings.ini beside displayctl, or in the settings folder of the installed package)") + "\n" +
        Tr("exit status:") + "\n" + "0\t" + Tr("the text was sent") + "\n" + "1\t" +
        Tr("it was not sent; the system's reason follows the result code") + "\n" + "8\t" +
        Tr("no display has that number") + "\n" + "2\t" + Tr("wrong usage"),
});

}  // namespace
}  // namespace cli
