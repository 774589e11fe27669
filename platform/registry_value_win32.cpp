#include "platform/registry_value.h"

#include <windows.h>

#include <cwchar>

#include "platform/unicode_text.h"

namespace platform {
namespace {
// wchar_t is UTF-16 on Windows.
std::wstring Wide(const std::string& utf8) {
  const std::u16string text = unicode::Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}
std::string Utf8(const std::wstring& wide) { return unicode::Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }
}  // namespace

std::optional<std::string> RegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                          RegistryView view) {
  // KEY_WOW64_64KEY is ignored where there is one view only (32-bit Windows).
  const REGSAM other = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE,
                    Wide(key).c_str(), 0, KEY_QUERY_VALUE | (view == RegistryView::Other ? other : 0),
                    &opened) != ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring value = Wide(name);
  const wchar_t* valueName = value.empty() ? nullptr : value.c_str();
  std::optional<std::string> result;
  DWORD bytes = 0;
  LONG r = RegGetValueW(opened, nullptr, valueName, RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
  while (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) {
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    r = RegGetValueW(opened, nullptr, valueName, RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
    if (r == ERROR_SUCCESS) {
      text.resize(wcsnlen(text.c_str(), text.size()));
      result = Utf8(text);
      break;
    }
  }
  RegCloseKey(opened);
  return result;
}

}  // namespace platform
