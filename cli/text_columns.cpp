#include "cli/text_columns.h"

#include <algorithm>

namespace cli {

std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string PadRight(const std::string& text, std::size_t width) {
  const std::size_t n = CharacterCount(text);
  return n >= width ? text : text + std::string(width - n, ' ');
}

std::string AlignColumns(const std::vector<std::vector<std::string>>& rows, const ColumnLayout& layout) {
  std::vector<std::size_t> widths = layout.minWidths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i + 1 < row.size(); ++i) widths[i] = std::max(widths[i], CharacterCount(row[i]));
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line = layout.indent;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i + 1 == row.size()) {
        line += row[i];
      } else {
        line += PadRight(row[i], widths[i]) + std::string(layout.gap, ' ');
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace cli
