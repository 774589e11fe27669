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
    for (std::size_t i = 0; i + 1 < row.size(); ++i) line += PadRight(row[i], widths[i]) + std::string(layout.gap, ' ');
    const std::string last = row.empty() ? std::string() : row.back();
    const std::size_t column = CharacterCount(line);
    if (layout.lineWidth == 0 || column + CharacterCount(last) <= layout.lineWidth) {
      line += last;
    } else {
      const std::size_t room = layout.lineWidth > column ? layout.lineWidth - column : 1;
      const std::vector<std::string> parts = WrapWords(last, room);
      for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) line += "\n" + std::string(column, ' ');
        line += parts[p];
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

std::vector<std::string> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace cli
