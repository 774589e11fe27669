#pragma once
// Tables of text for the terminal, aligned by characters rather than bytes, so that a
// column of Cyrillic text lines up as well as one of Latin text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The number of characters in UTF-8 text (bytes that start a character).
std::size_t CharacterCount(std::string_view utf8);

struct ColumnLayout {
  std::string indent;              // before every row
  std::size_t gap = 1;             // spaces between two columns
  std::vector<std::size_t> minWidths = {};  // per column; a column is never narrower
  // At most this many characters a line (0: no limit): the last cell of a row goes on
  // over as many lines as it needs, each starting in the column where it started.
  std::size_t lineWidth = 0;
};

// Each row on a line of its own, every column but the last padded to its widest cell.
// Rows may have fewer cells than others; no line ends in blanks.
std::string AlignColumns(const std::vector<std::vector<std::string>>& rows, const ColumnLayout& layout = {});

// `text` cut into lines of at most `width` characters at its blanks; a word longer than
// that gets a line of its own. Runs of blanks between words become one.
std::vector<std::string> WrapWords(std::string_view text, std::size_t width);

// `text` padded with spaces to `width` characters.
std::string PadRight(const std::string& text, std::size_t width);

}  // namespace cli
