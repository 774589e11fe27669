// displayctl send: loads the driver beside displayctl, rereads settings.ini (vr1) and
// sends a text to a display by its logical number (gw1), as the tool's connection test does.
#include <charconv>
#include <cstdint>
#include <iostream>

#include "cli/command.h"
#include "driver/result_codes.h"
#include "platform/ansi.h"
#include "platform/library.h"
#include "platform/module_path.h"
#include "platform/profile.h"

namespace cli {
namespace {

using Vr1 = int32_t (*)();
using Gw1 = int32_t (*)(int32_t, const char*);

bool ParseNumber(const std::string& text, int32_t& number) {
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, number, 10);
  return !text.empty() && err == std::errc() && stop == end;
}

// "\n" written as two characters is a line break; "\\" a backslash. Real line breaks stay.
std::string UnescapeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int RunSend(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("send: expected NUMBER and TEXT");
  int32_t number = 0;
  if (!ParseNumber(args[0], number)) return UsageError("send: \"" + args[0] + "\" is not a display number");
  const std::string text = platform::ansi::FromUtf8(UnescapeLineBreaks(args[1]));

  const std::string path = platform::JoinPath(ProgramDir(), platform::SharedLibraryFileName("VorlanCDComServer"));
  platform::SharedLibrary driver;
  std::string error;
  if (!driver.Open(path, error)) {
    std::cerr << "displayctl: " << error << "\n";
    return kExitFailed;
  }
  auto vr1 = reinterpret_cast<Vr1>(driver.Symbol("vr1"));
  auto gw1 = reinterpret_cast<Gw1>(driver.Symbol("gw1"));
  if (vr1 == nullptr || gw1 == nullptr) {
    std::cerr << "displayctl: " << path << ": not the display driver (vr1 or gw1 missing)\n";
    return kExitFailed;
  }
  // The driver reads a settings file that it cannot use as a missing one; say why here.
  platform::ProfileFile settings(platform::JoinPath(ProgramDir(), "settings.ini"));
  if (std::string why; !settings.Reload(why))
    std::cerr << "displayctl: " << settings.Path() << ": " << why << "; the driver reads no displays from it\n";
  vr1();
  const int32_t result = gw1(number, text.c_str());
  std::cout << result << ": " << driver::ResultMeaning(result) << "\n";
  return result == driver::kDone ? kExitOk : kExitFailed;
}

const CommandRegistrar registrar({"send",
                                  "send NUMBER TEXT                   send TEXT to display NUMBER through the driver "
                                  "(\\n starts the next line)",
                                  RunSend});

}  // namespace
}  // namespace cli
