#include "driver/addin_strings.h"

namespace driver {
namespace {
struct StringEntry {
  uint32_t id;
  std::u16string_view text;
};

// The string table of the module (a resource on Windows).
constexpr StringEntry kStringTable[] = {
    {kPropertyNamesString, u"GetVersion,ПолучитьВерсию"},
    {kMethodNamesString, u"SentText,ОтправитьТекст"},
};
}  // namespace

std::u16string_view LoadNameString(uint32_t id) {
  for (const StringEntry& entry : kStringTable)
    if (entry.id == id) return entry.text;
  return {};
}

std::u16string_view NameAlias(std::u16string_view entry, int32_t alias) {
  const auto comma = entry.find(u',');
  if (comma == std::u16string_view::npos) return entry;
  if (alias == 0) return entry.substr(0, comma);
  if (alias == 1) return entry.substr(comma + 1);
  return {};
}

}  // namespace driver
