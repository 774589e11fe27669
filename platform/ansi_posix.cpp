#include "platform/ansi.h"

#include "platform/unicode_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace platform::ansi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A single-byte code page as two tables, built once through iconv.
struct CodePage {
  std::string name;
  std::array<char32_t, 256> toUnicode{};
  std::unordered_map<char32_t, unsigned char> fromUnicode;
};

CodePage BuildCodePage(const std::string& name) {
  CodePage page;
  page.name = name;
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // An unknown page falls back to windows-1251 rather than failing every text.
    return name == "CP1251" ? page : BuildCodePage("CP1251");
  }
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8] = {};
    char* inp = &in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    char32_t cp = kReplacement;
    if (r != static_cast<size_t>(-1) && outLeft == 4) {
      cp = static_cast<char32_t>(static_cast<unsigned char>(out[0]) |
                                 static_cast<unsigned char>(out[1]) << 8 |
                                 static_cast<unsigned char>(out[2]) << 16 |
                                 static_cast<unsigned char>(out[3]) << 24);
    }
    page.toUnicode[b] = cp;
    if (cp != kReplacement) page.fromUnicode.emplace(cp, static_cast<unsigned char>(b));
  }
  iconv_close(cd);
  return page;
}

// Built on first use; a local static rather than std::call_once, which g++ 10's runtime makes
// throw in a process without libpthread on glibc before 2.34.
const CodePage& Current() {
  static const CodePage page = [] {
    const char* env = std::getenv("VORLANCD_CODEPAGE");
    return BuildCodePage(env && *env ? env : "CP1251");
  }();
  return page;
}

unsigned char Encode(const CodePage& page, char32_t cp) {
  auto it = page.fromUnicode.find(cp);
  return it == page.fromUnicode.end() ? '?' : it->second;
}

}  // namespace

std::string FromUtf8(std::string_view utf8, Page page) { return FromUtf16(unicode::Utf8ToUtf16(utf8), page); }

std::string ToUtf8(std::string_view ansi, Page page) { return unicode::Utf16ToUtf8(ToUtf16(ansi, page)); }

std::string FromUtf16(std::u16string_view utf16, Page) {
  const CodePage& page = Current();
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    out += static_cast<char>(Encode(page, cp));
  }
  return out;
}

std::u16string ToUtf16(std::string_view ansi, Page) {
  const CodePage& page = Current();
  std::u16string out;
  out.reserve(ansi.size());
  for (char c : ansi) out += static_cast<char16_t>(page.toUnicode[static_cast<unsigned char>(c)]);
  return out;
}

std::string CodePageName() { return Current().name; }

}  // namespace platform::ansi
