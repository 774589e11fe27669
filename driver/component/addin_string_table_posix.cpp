#include "driver/component/addin_strings.h"

namespace driver::component {
namespace {
struct StringEntry {
  uint32_t id;
  std::u16string_view text;
};

// The module's string table; on Windows it is a resource of the module.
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

}  // namespace driver::component
