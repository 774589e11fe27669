// The texts StringOutputOnCustomerDisplay lays out on the two rows, one after another on the
// same display, against the rule stated another way. The first byte picks the alignment and
// the code page; the rest are UTF-16 units (little-endian), a U+0000 ending one text and
// starting the next. Rule: an empty text clears both rows; otherwise its first two lines
// (ended by CR LF, CR or LF) go to rows 1 and 2, an empty line leaving its row as it was.
// A line's characters are code points (a surrogate pair is one, shown "?"); no-break spaces
// and control characters are spaces; spaces at the ends go; twenty are kept, centred (half
// the free width before) or at the left. Each byte is the character in the code page, or
// "?" for one the page lacks.
#include <array>
#include <string>
#include <vector>

#include "driver/equipment/customer_display_rows.h"
#include "fuzz/fuzz_check.h"

namespace {

using driver::equipment::Alignment;
using driver::equipment::CodePage;

using Row = std::u32string;  // twenty code points

std::u32string CodePoints(std::u16string_view line) {
  std::u32string points;
  for (size_t i = 0; i < line.size(); ++i) {
    const char32_t unit = line[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
      points += 0x10000 + ((unit - 0xD800) << 10) + (line[i + 1] - 0xDC00);
      ++i;
    } else {
      points += unit;
    }
  }
  return points;
}

bool ShownAsSpace(char32_t c) { return c == U' ' || c == 0xA0 || c < 0x20 || (c >= 0x7F && c <= 0x9F); }

Row LaidOut(std::u16string_view line, Alignment alignment) {
  std::u32string shown;
  for (char32_t c : CodePoints(line)) shown += ShownAsSpace(c) ? U' ' : c > 0xFFFF ? U'?' : c;
  while (!shown.empty() && shown.front() == U' ') shown.erase(shown.begin());
  while (!shown.empty() && shown.back() == U' ') shown.pop_back();
  shown = shown.substr(0, 20);
  const size_t before = alignment == Alignment::Center ? (20 - shown.size()) / 2 : 0;
  return Row(before, U' ') + shown + Row(20 - before - shown.size(), U' ');
}

std::vector<std::u16string_view> Lines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (true) {
    const size_t end = text.find_first_of(u"\r\n");
    if (end == std::u16string_view::npos) break;
    lines.push_back(text.substr(0, end));
    const size_t next = text.compare(end, 2, u"\r\n") == 0 ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  lines.push_back(text);
  return lines;
}

// Whether `byte` stands for `c` in the page, or is "?" for a character the page lacks.
bool Shows(unsigned char byte, char32_t c, CodePage page) {
  if (byte == '?') {
    if (c == U'?') return true;
    // U+FFFD is what an unassigned byte reads as, not a character of the page.
    for (int b = 0; b < 256; ++b)
      if (c != 0xFFFD && driver::equipment::FromCodePage(static_cast<unsigned char>(b), page) == c) return false;
    return true;
  }
  return driver::equipment::FromCodePage(byte, page) == c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Alignment alignment = (data[0] & 1) ? Alignment::Left : Alignment::Center;
  const CodePage page = (data[0] & 2) ? CodePage::Cp866 : CodePage::Windows1251;
  std::vector<std::u16string> texts(1);
  for (size_t i = 1; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) texts.emplace_back();
    else texts.back() += unit;
  }

  driver::equipment::CustomerDisplayRows rows(alignment, page);
  std::array<Row, 2> expected = {Row(20, U' '), Row(20, U' ')};
  for (const std::u16string& text : texts) {
    if (text.empty()) {
      expected = {Row(20, U' '), Row(20, U' ')};
    } else {
      const std::vector<std::u16string_view> lines = Lines(text);
      for (size_t row = 0; row < 2 && row < lines.size(); ++row)
        if (!lines[row].empty()) expected[row] = LaidOut(lines[row], alignment);
    }
    const driver::Frame frame = rows.Show(text);
    for (size_t i = 0; i < frame.size(); ++i)
      FUZZ_CHECK(Shows(static_cast<unsigned char>(frame[i]), expected[i / 20][i % 20], page));
    FUZZ_CHECK(rows.Current() == frame);
  }
  const driver::Frame cleared = rows.Clear();
  FUZZ_CHECK(std::string(cleared.begin(), cleared.end()) == std::string(40, ' '));
  return 0;
}
