#include "cli/translate.h"

#include <filesystem>
#include <system_error>
#include <vector>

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
  const std::vector<std::string> v(values);
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char* p = pattern.c_str() + i;
    if (p[0] == '%' && p[1] == 's') {
      if (next < v.size()) out += v[next++];
      ++i;
    } else if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && p[2] == '$' && p[3] == 's') {
      const size_t n = static_cast<size_t>(p[1] - '1');
      if (n < v.size()) out += v[n];
      i += 3;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++i;
    } else {
      out += p[0];
    }
  }
  return out;
}

}  // namespace cli
