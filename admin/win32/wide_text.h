#pragma once
// The models speak UTF-8; the window API speaks UTF-16.
#include <string>

#include "platform/unicode_text.h"

namespace admin::win32 {

inline std::wstring Wide(const std::string& utf8) {
  const std::u16string text = platform::unicode::Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

inline std::string Utf8(const std::wstring& wide) {
  return platform::unicode::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace admin::win32
