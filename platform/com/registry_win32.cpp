// HKEY_CLASSES_ROOT of the system's registry.
#include "platform/com/registry.h"

#include <windows.h>

#include <cwchar>

#include "platform/registry_value.h"

namespace com {
namespace {
std::string SystemText(LONG code) { return "registry error " + std::to_string(code); }

}  // namespace

std::string RegistryStorePath() { return "HKEY_CLASSES_ROOT"; }

void ClassesRootEdit::SetString(std::string_view key, std::string_view name, std::string_view value) {
  changes_.push_back({false, std::string(key), std::string(name), std::string(value)});
}

void ClassesRootEdit::DeleteTree(std::string_view key) { changes_.push_back({true, std::string(key), {}, {}}); }

HRESULT ClassesRootEdit::Commit(std::string& error) const {
  for (const Change& c : changes_) {
    if (c.remove) {
      LONG r = RegDeleteTreeA(HKEY_CLASSES_ROOT, c.key.c_str());
      if (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND) r = RegDeleteKeyA(HKEY_CLASSES_ROOT, c.key.c_str());
      if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) {
        error = SystemText(r) + " removing " + c.key;
        return REGDB_E_WRITEREGDB;
      }
      continue;
    }
    HKEY key = nullptr;
    LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, c.key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (r == ERROR_SUCCESS) {
      r = RegSetValueExA(key, c.name.empty() ? nullptr : c.name.c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(c.value.c_str()), static_cast<DWORD>(c.value.size() + 1));
      RegCloseKey(key);
    }
    if (r != ERROR_SUCCESS) {
      error = SystemText(r) + " writing " + c.key;
      return REGDB_E_WRITEREGDB;
    }
  }
  return S_OK;
}

std::optional<std::string> ClassesRootGetString(std::string_view key, std::string_view name) {
  char buffer[1024];
  ::DWORD size = sizeof buffer;
  std::string k(key), n(name);
  if (RegGetValueA(HKEY_CLASSES_ROOT, k.c_str(), n.empty() ? nullptr : n.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

bool ClassesRootOtherViewHasKey(std::string_view key) {
  REGSAM otherView = KEY_WOW64_32KEY;
  if (sizeof(void*) == 4) {
    // A 32-bit process has another view only under WOW64.
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) return false;
    otherView = KEY_WOW64_64KEY;
  }
  HKEY handle = nullptr;
  const std::string k(key);
  const LONG r = RegOpenKeyExA(HKEY_CLASSES_ROOT, k.c_str(), 0, KEY_QUERY_VALUE | otherView, &handle);
  if (r == ERROR_SUCCESS) RegCloseKey(handle);
  // A key that cannot be looked at is taken as there: what depends on it stays.
  return r != ERROR_FILE_NOT_FOUND;
}

std::vector<std::string> ClassesRootGetStringInAllViews(std::string_view key, std::string_view name) {
  // On 32-bit Windows the other view is the same, and its value is dropped.
  std::vector<std::string> values;
  for (platform::RegistryView view : {platform::RegistryView::Own, platform::RegistryView::Other}) {
    std::optional<std::string> value =
        platform::RegistryString(platform::RegistryRoot::ClassesRoot, std::string(key), std::string(name), view);
    if (value && (values.empty() || values.front() != *value)) values.push_back(*value);
  }
  return values;
}

}  // namespace com
