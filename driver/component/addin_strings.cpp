#include "driver/component/addin_strings.h"

namespace driver::component {
std::u16string_view NameAlias(std::u16string_view entry, int32_t alias) {
  const auto comma = entry.find(u',');
  if (comma == std::u16string_view::npos) return entry;
  if (alias == 0) return entry.substr(0, comma);
  if (alias == 1) return entry.substr(comma + 1);
  return {};
}

}  // namespace driver::component
