#pragma once
// The display's character sets: the driver converts a text to the one the technician chose,
// whatever the system's own code page is, so the bytes are the same on every till.
#include <string>
#include <string_view>

namespace driver::equipment {

enum class CodePage { Windows1251, Cp866 };

// One UTF-16 unit as a byte of the code page; "?" for a character it lacks.
char ToCodePage(char16_t unit, CodePage page);

// A byte of the code page as its character (U+FFFD for a byte it leaves unassigned).
char16_t FromCodePage(unsigned char byte, CodePage page);

}  // namespace driver::equipment
