#pragma once
// The names of the component's property and method, kept as the module's string table
// keeps them: one entry each, "English name,Russian name".
#include <cstdint>
#include <string_view>

namespace driver::component {

inline constexpr uint32_t kPropertyNamesString = 1009;  // property 0
inline constexpr uint32_t kMethodNamesString = 2003;    // method 0

// The entry with that number; empty when there is none.
std::u16string_view LoadNameString(uint32_t id);

// Alias 0 is the text before the first comma, alias 1 the text after it, any other alias
// is empty; a text without a comma is the name for every alias.
std::u16string_view NameAlias(std::u16string_view entry, int32_t alias);

}  // namespace driver::component
