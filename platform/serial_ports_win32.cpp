#include "platform/serial_ports.h"

#include <windows.h>

#include <algorithm>

#include "platform/unicode_text.h"

namespace platform {
namespace {

std::u16string Utf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::wstring Wide(const std::string& utf8) {
  const std::u16string text = unicode::Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

// Closes the key on every way out.
class OpenKey {
 public:
  explicit OpenKey(HKEY key) : key_(key) {}
  ~OpenKey() { RegCloseKey(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::optional<std::vector<std::string>> SerialPortNames() {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return std::nullopt;
  const OpenKey key(raw);
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    // The buffers the port list always had: a value that does not fit leaves the list as it was.
    wchar_t name[256];
    DWORD nameLength = 256;
    BYTE data[256];
    DWORD dataLength = sizeof data;
    const LONG result = RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, nullptr, data, &dataLength);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) return std::nullopt;
    // The data as text, without its terminating zero; the value's name and type are not looked at.
    std::wstring device(reinterpret_cast<const wchar_t*>(data), dataLength / sizeof(wchar_t));
    device.resize(std::min(device.size(), device.find(L'\0')));
    names.push_back(unicode::Utf16ToUtf8(Utf16(L"\\\\.\\" + device)));
  }
  SortPortNames(names);
  return names;
}

std::optional<std::string> FirstSerialPort() { return std::nullopt; }

void SortPortNames(std::vector<std::string>& names) {
  // The comparison the user's locale makes of two texts, case ignored.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::wstring wa = Wide(a), wb = Wide(b);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                          static_cast<int>(wb.size())) == CSTR_LESS_THAN;
  });
}

}  // namespace platform
