// Prints the version information of each file given, as Windows Installer reads it
// (GetFileVersionInfoW): "file|1.0.1.0|CompanyName|ProductName|FileDescription", one line each
// in UTF-8; "file|none" for a file without it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  if (text == nullptr) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string Value(const void* block, const wchar_t* translation, const wchar_t* name) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\") + translation + L"\\" + name;
  wchar_t* text = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(block, path.c_str(), reinterpret_cast<void**>(&text), &size) || size == 0) return {};
  return Utf8(text);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string line = Utf8(argv[i]);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[i], &handle);
    std::string block(size, '\0');
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    struct Translation {
      WORD language, codePage;
    }* translations = nullptr;
    UINT translationSize = 0;
    if (size == 0 || !GetFileVersionInfoW(argv[i], 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || fixedSize == 0 ||
        !VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &translationSize) ||
        translationSize < sizeof(Translation)) {
      std::printf("%s|none\n", line.c_str());
      continue;
    }
    wchar_t translation[9];
    swprintf(translation, 9, L"%04x%04x", translations[0].language, translations[0].codePage);
    std::printf("%s|%lu.%lu.%lu.%lu|%s|%s|%s\n", line.c_str(), fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
                fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF,
                Value(block.data(), translation, L"CompanyName").c_str(),
                Value(block.data(), translation, L"ProductName").c_str(),
                Value(block.data(), translation, L"FileDescription").c_str());
  }
  return 0;
}
