#pragma once
// Text from a file, made safe to print on the technician's terminal: a control character in
// a value (the ESC of an escape sequence, BEL, NUL, DEL, a C1 control such as CSI) would
// act on the terminal, rewrite the screen or the window title, instead of being shown.
#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// The length in bytes (1 or 2) of the control character that starts at `at` in well-formed
// UTF-8 text: U+0000 to U+001F, U+007F, U+0080 to U+009F; 0 when none starts there.
// `code` gets its code point.
std::size_t ControlCharacterAt(std::string_view utf8, std::size_t at, unsigned& code);

// UTF-8 text with each control character shown as \xHH, its code point in two lower-case
// hexadecimal digits (ESC as \x1b, CSI as \x9b), and a backslash before an "x" shown as
// \x5c, so that every "\x" printed starts an escape; everything else, other backslashes
// included, stays as it is. A malformed sequence shows as U+FFFD.
std::string PrintableText(std::string_view utf8);

}  // namespace cli
