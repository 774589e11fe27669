#include "driver/equipment/customer_display_rows.h"

#include <algorithm>
#include <vector>

namespace driver::equipment {
namespace {

// The characters a row shows: no-break spaces (1C puts them into formatted sums) and
// control characters become spaces, a character outside the Basic Multilingual Plane one "?".
std::u16string Printable(std::u16string_view line) {
  std::u16string shown;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\u00A0' || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      shown += u' ';
    } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] < 0xE000) {
      shown += u'?';
      ++i;
    } else {
      shown += c;
    }
  }
  const size_t first = shown.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  const size_t last = shown.find_last_not_of(u' ');
  return shown.substr(first, last - first + 1);
}

std::vector<std::u16string_view> Lines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

Frame CustomerDisplayRows::BlankFrame() {
  Frame frame;
  frame.fill(' ');
  return frame;
}

void CustomerDisplayRows::PutRow(size_t row, std::u16string_view line) {
  std::u16string shown = Printable(line);
  if (shown.size() > kRowWidth) shown.resize(kRowWidth);
  // Centred as the driver centres a line: half the free width before it, rounded down.
  const size_t shift = alignment_ == Alignment::Center ? (kRowWidth - shown.size()) / 2 : 0;
  char* out = frame_.data() + row * kRowWidth;
  std::fill_n(out, kRowWidth, ' ');
  for (size_t i = 0; i < shown.size(); ++i) out[shift + i] = ToCodePage(shown[i], codePage_);
}

Frame CustomerDisplayRows::Show(std::u16string_view text) {
  if (text.empty()) return Clear();
  const std::vector<std::u16string_view> lines = Lines(text);
  for (size_t row = 0; row < 2 && row < lines.size(); ++row)
    if (!lines[row].empty()) PutRow(row, lines[row]);
  return frame_;
}

Frame CustomerDisplayRows::Clear() {
  frame_ = BlankFrame();
  return frame_;
}

}  // namespace driver::equipment
