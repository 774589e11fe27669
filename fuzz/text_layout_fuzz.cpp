// The two-row layout of a display text, against the rule stated another way: the rows
// are the first three non-empty lines (a line ends at CR or LF), each cut to twenty
// characters; the first is centred on row 1; the third stands right-aligned on row 2
// when rows 2 and 3 leave a space between them, else row 2 is centred alone. The same text
// read in pieces keeps rows that lay out the same.
#include <string>
#include <string_view>
#include <vector>

#include "driver/two_row_layout.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string Centred(const std::string& line) {
  std::string row(20, ' ');
  row.replace((20 - line.size()) / 2, line.size(), line);
  return row;
}

std::string ExpectedFrame(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      if (!current.empty()) lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  lines.resize(3);
  for (auto& line : lines) line = line.substr(0, 20);
  std::string second;
  if (!lines[2].empty() && lines[1].size() + lines[2].size() < 20) {
    second = lines[1] + std::string(20 - lines[1].size() - lines[2].size(), ' ') + lines[2];
  } else {
    second = Centred(lines[1]);
  }
  return Centred(lines[0]) + second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The driver gets a zero-terminated text; what follows a zero byte is never looked at.
  std::string text(reinterpret_cast<const char*>(data), size);
  const driver::Frame frame = driver::LayOutText(text.c_str());
  const std::string shown(frame.data(), frame.size());
  FUZZ_CHECK(shown.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  const std::string shownText = text.substr(0, text.find('\0'));
  FUZZ_CHECK(shown == ExpectedFrame(shownText));
  // Read in two pieces, the rows keep a short text that lays out the same.
  const size_t cut = size > 0 ? data[0] % (shownText.size() + 1) : 0;
  driver::RowsReader rows;
  rows.Add(std::string_view(shownText).substr(0, cut));
  rows.Add(std::string_view(shownText).substr(cut));
  const driver::Frame read = rows.Lay(), kept = driver::LayOutText(rows.Kept().c_str());
  FUZZ_CHECK(std::string(read.data(), read.size()) == shown);
  FUZZ_CHECK(std::string(kept.data(), kept.size()) == shown);
  FUZZ_CHECK(rows.Kept().size() <= 3 * (driver::kRowWidth + 1));
  return 0;
}
