#pragma once
// Names as 1C's language compares them: without regard to letter case. A capital Latin or
// Cyrillic letter (Ё included) is the same letter as its small one; every other character
// stands for itself.
#include <string_view>

namespace driver::component {

// The small letter of a capital A-Z or U+0400-U+042F (Ё U+0401 gives ё U+0451); any
// other UTF-16 unit as it is.
char16_t SmallLetter(char16_t unit);

// Whole names, equal once both are in small letters.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace driver::component
