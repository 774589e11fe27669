#pragma once
// The COM module's string table: the names of its property and method, one entry each,
// "English name,Russian name" (addin_members.h says which entry names which member).
#include <cstdint>
#include <string_view>

namespace driver::component {

// The entry with that number (AddInMember::nameString); empty when there is none.
std::u16string_view LoadNameString(uint32_t id);

// Alias 0 is the text before the first comma, alias 1 the text after it, any other alias
// is empty; a text without a comma is the name for every alias.
std::u16string_view NameAlias(std::u16string_view entry, int32_t alias);

}  // namespace driver::component
