#pragma once
// UTF-8 <-> UTF-16 without the ANSI code page in between (pure code, the same on every
// system). Malformed input never fails: a bad UTF-8 sequence or a lone surrogate becomes U+FFFD.
#include <string>
#include <string_view>

namespace platform::unicode {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Replaces every malformed sequence by U+FFFD.
std::string SanitizeUtf8(std::string_view text);
// The length in UTF-16 code units, the unit Windows counts characters in.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace platform::unicode
