#include "sim/display-sim/screen.h"

#include <algorithm>

#include "platform/ansi.h"

namespace display_sim {
namespace {

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

}  // namespace

std::string CellText(char byte) {
  auto b = static_cast<unsigned char>(byte);
  if (b < 0x20) return Utf8(0x2400 + b);
  if (b == 0x7F) return Utf8(0x2421);
  std::string text = platform::ansi::ToUtf8(std::string_view(&byte, 1));
  // C1 controls (some code pages map 0x80-0x9F there) steer terminals too.
  if (text.size() == 2 && static_cast<unsigned char>(text[0]) == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)
    return "?";
  return text.empty() ? "?" : text;
}

void Screen::Show(std::string_view frame) {
  std::copy_n(frame.begin(), std::min(frame.size(), cells_.size()), cells_.begin());
}

std::string Screen::RowText(size_t row) const {
  std::string text;
  for (char c : Row(row)) text += CellText(c);
  return text;
}

}  // namespace display_sim
