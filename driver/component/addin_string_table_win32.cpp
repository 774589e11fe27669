#include <windows.h>

#include "driver/component/addin_strings.h"

namespace driver::component {

// The entry of the module's own string table, read in place from the resource.
std::u16string_view LoadNameString(uint32_t id) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&LoadNameString), &module))
    return {};
  const wchar_t* text = nullptr;
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  return {reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length)};
}

}  // namespace driver::component
