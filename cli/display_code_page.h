#pragma once
// Whether the driver's texts reach the glass as written: the driver converts them to the ANSI
// code page (the system's on Windows, VORLANCD_CODEPAGE on Linux), and the display shows the
// bytes as windows-1251, its own.
#include <string>

namespace cli {

enum class CodePageFit {
  DisplaysOwn,   // windows-1251, or a page with the same bytes for every Cyrillic letter
  NoCyrillic,    // Cyrillic letters become "?"
  OtherLetters,  // Cyrillic letters become other bytes, which the display shows as other characters
};

CodePageFit DriverCodePageFit();

// The warning for a page that is not the display's own; empty for one that is.
std::string CodePageWarning();

}  // namespace cli
