#include "driver/component/letter_case.h"

#include <algorithm>

namespace driver::component {

char16_t SmallLetter(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + (u'a' - u'A'));
  // А-Я lie 0x20 below а-я; Ѐ-Џ (Ё among them) 0x50 below ѐ-џ.
  if (unit >= u'\u0410' && unit <= u'\u042F') return static_cast<char16_t>(unit + 0x20);
  if (unit >= u'\u0400' && unit <= u'\u040F') return static_cast<char16_t>(unit + 0x50);
  return unit;
}

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return SmallLetter(x) == SmallLetter(y); });
}

}  // namespace driver::component
