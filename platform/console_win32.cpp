#include "platform/console.h"

#include <windows.h>

#include <iostream>

namespace platform::console {
namespace {

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool IsConsole(DWORD& mode) { return GetConsoleMode(Input(), &mode) != 0; }

// One line typed on the console, read as UTF-16 so that any keyboard layout arrives whole.
bool ReadConsoleLine(std::string& line) {
  std::wstring wide;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    if (!ReadConsoleW(Input(), &c, 1, &read, nullptr) || read == 0) {
      if (wide.empty()) return false;
      break;
    }
    if (c == L'\n') break;
    if (c != L'\r') wide += c;
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  line.assign(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), line.data(), n, nullptr, nullptr);
  SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
  return true;
}

}  // namespace

bool StdinIsTerminal() {
  DWORD mode = 0;
  return IsConsole(mode);
}

bool ReadSecretLine(const std::string& prompt, std::string& line) {
  line.clear();
  DWORD saved = 0;
  if (!IsConsole(saved)) {
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return got;
  }
  std::cerr << prompt << std::flush;
  SetConsoleMode(Input(), (saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  const bool got = ReadConsoleLine(line);
  SetConsoleMode(Input(), saved);
  std::cerr << "\n" << std::flush;
  return got;
}

}  // namespace platform::console
