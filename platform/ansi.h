#pragma once
// Texts of the driver, the settings file and the display bytes are 8-bit text
// in the ANSI code page. This layer converts them to and from UTF-8 / UTF-16.
// The code page is windows-1251 unless VORLANCD_CODEPAGE names another
// single-byte code page (for example "CP1252" or "KOI8-R").
// A character the code page cannot hold becomes "?".
#include <string>
#include <string_view>

namespace platform::ansi {

// Which ANSI code page a conversion uses. On Linux both are the same page;
// on Windows the component converts with the calling thread's page.
enum class Page { System, Thread };

std::string FromUtf8(std::string_view utf8, Page page = Page::System);
std::string ToUtf8(std::string_view ansi, Page page = Page::System);
std::string FromUtf16(std::u16string_view utf16, Page page = Page::System);
std::u16string ToUtf16(std::string_view ansi, Page page = Page::System);

// The name of the code page in use, e.g. "CP1251".
std::string CodePageName();

}  // namespace platform::ansi
