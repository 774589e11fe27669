#pragma once
// Text files as the tool reads them: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE
// and is not part of the text; without one the bytes are in the ANSI code page.
#include <string>
#include <string_view>
#include <vector>

namespace admin::firmware {

// The file's text as UTF-8; malformed sequences become U+FFFD.
std::string DecodeTextFile(std::string_view bytes);

// 8-bit text in the ANSI code page as UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

// Lines end at CR LF, LF or CR; a break at the very end does not start another line,
// so an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace admin::firmware
