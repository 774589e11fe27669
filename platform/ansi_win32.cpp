#include "platform/ansi.h"

#include <windows.h>

namespace platform::ansi {
namespace {
UINT CodePageOf(Page page) { return page == Page::Thread ? CP_THREAD_ACP : CP_ACP; }

std::u16string Widen(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string Narrow(std::u16string_view text, UINT codePage) {
  if (text.empty()) return {};
  const wchar_t* w = reinterpret_cast<const wchar_t*>(text.data());
  // UTF-8 takes no default character; every other page puts "?" for what it cannot hold.
  const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(codePage, 0, w, static_cast<int>(text.size()), nullptr, 0, fallback, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, w, static_cast<int>(text.size()), out.data(), n, fallback, nullptr);
  return out;
}
}  // namespace

std::string FromUtf8(std::string_view utf8, Page page) { return Narrow(Widen(utf8, CP_UTF8), CodePageOf(page)); }
std::string ToUtf8(std::string_view ansi, Page page) { return Narrow(Widen(ansi, CodePageOf(page)), CP_UTF8); }
std::string FromUtf16(std::u16string_view utf16, Page page) { return Narrow(utf16, CodePageOf(page)); }
std::u16string ToUtf16(std::string_view ansi, Page page) { return Widen(ansi, CodePageOf(page)); }
std::string CodePageName() { return "CP" + std::to_string(GetACP()); }

}  // namespace platform::ansi
