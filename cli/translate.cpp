#include "cli/translate.h"

#include <filesystem>
#include <system_error>

#include "cli/command.h"
#include "platform/message_catalog.h"
#include "platform/module_path.h"

#ifndef DISPLAYCTL_LOCALE_DIR
#define DISPLAYCTL_LOCALE_DIR ""
#endif

namespace cli {
namespace {

constexpr char kDomain[] = "displayctl";

// The build tree keeps its compiled catalogues in "locale" beside the programs; an installed
// displayctl reads those of the system.
std::string LocaleDir() {
  const std::string beside = platform::JoinPath(ProgramDir(), "locale");
  std::error_code error;
  if (std::filesystem::is_directory(beside, error)) return beside;
  return DISPLAYCTL_LOCALE_DIR;
}

}  // namespace

const char* Tr(const char* english) {
  static const bool opened = [] {
    platform::messages::OpenCatalogue(kDomain, LocaleDir());
    return true;
  }();
  (void)opened;
  return platform::messages::Translate(kDomain, english);
}

std::string Fill(const std::string& pattern, std::initializer_list<std::string> values) {
  std::string out;
  auto value = values.begin();
  size_t from = 0;
  for (size_t at = pattern.find("{}"); at != std::string::npos && value != values.end(); at = pattern.find("{}", from)) {
    out += pattern.substr(from, at - from) + *value++;
    from = at + 2;
  }
  return out + pattern.substr(from);
}

}  // namespace cli
