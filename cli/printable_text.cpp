#include "cli/printable_text.h"

#include "platform/unicode_text.h"

namespace cli {
namespace {

const char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned code) {
  out += "\\x";
  out += kHex[(code >> 4) & 15];
  out += kHex[code & 15];
}

}  // namespace

std::size_t ControlCharacterAt(std::string_view utf8, std::size_t at, unsigned& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if (byte(at) < 0x20 || byte(at) == 0x7F) {
    code = byte(at);
    return 1;
  }
  // U+0080 to U+009F are C2 80 to C2 9F.
  if (byte(at) == 0xC2 && at + 1 < utf8.size() && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) {
    code = byte(at + 1);
    return 2;
  }
  return 0;
}

std::string PrintableText(std::string_view utf8) {
  const std::string text = platform::unicode::SanitizeUtf8(utf8);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned code = 0;
    if (const std::size_t length = ControlCharacterAt(text, i, code); length > 0) {
      AppendEscape(out, code);
      i += length;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'x') {
      AppendEscape(out, '\\');
      ++i;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace cli
