// Text from a file on the technician's terminal: control characters shown as escapes, so
// that a value cannot send the terminal an escape sequence; everything else as it is.
#include <gtest/gtest.h>

#include <string>

#include "cli/printable_text.h"

namespace {

TEST(PrintableText, ControlCharactersShowAsEscapesAndNothingElseChanges) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"COM1", "COM1"},
      {"Касса №1 — вход", "Касса №1 — вход"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},        // ESC and BEL: a window title
      {"a\0b"s, "a\\x00b"},                              // NUL
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},                  // DEL
      {"\t\r\n\x1f", "\\x09\\x0d\\x0a\\x1f"},
      {"\xc2\x9b" "2J \xc2\x80 \xc2\x9f", "\\x9b2J \\x80 \\x9f"},  // C1 controls, CSI among them
      {"\xc2\xa0\xc2\xab", "\xc2\xa0\xc2\xab"},          // U+00A0, U+00AB: not controls
      {"\x9b" "2J", "\xef\xbf\xbd" "2J"},                // a lone byte is no character
      // A backslash is an escape only before an "x"; such a one is itself escaped.
      {"\\\\.\\COM3", "\\\\.\\COM3"},
      {"\\x1b", "\\x5cx1b"},
      {"\\\x1b", "\\\\x1b"},
      {"end\\", "end\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::PrintableText(c.text), c.shown) << c.text;
}

}  // namespace
