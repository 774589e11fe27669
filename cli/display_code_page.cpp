#include "cli/display_code_page.h"

#include "cli/translate.h"
#include "platform/ansi.h"

namespace cli {
namespace {

// Every Cyrillic letter of windows-1251 and its byte there: А to я are C0 to FF, Ё is A8, ё B8.
constexpr char kLetters[] = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё";

std::string DisplayBytes() {
  std::string bytes;
  for (int b = 0xC0; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes + "\xA8\xB8";
}

}  // namespace

CodePageFit DriverCodePageFit() {
  const std::string converted = platform::ansi::FromUtf8(kLetters);
  if (converted == DisplayBytes()) return CodePageFit::DisplaysOwn;
  return converted.find('?') != std::string::npos ? CodePageFit::NoCyrillic : CodePageFit::OtherLetters;
}

std::string CodePageWarning() {
  switch (DriverCodePageFit()) {
    case CodePageFit::DisplaysOwn:
      return {};
    case CodePageFit::NoCyrillic:
      return Fill(Tr("warning: the driver converts texts to the code page %s, not to windows-1251, the display's own: "
                     "Cyrillic would show as \"?\""),
                  {platform::ansi::CodePageName()});
    case CodePageFit::OtherLetters:
      return Fill(Tr("warning: the driver converts texts to the code page %s, not to windows-1251, the display's own: "
                     "Cyrillic would show as other characters"),
                  {platform::ansi::CodePageName()});
  }
  return {};
}

}  // namespace cli
