#include "driver/sent_text_parameters.h"

#include <algorithm>

#include "driver/result_codes.h"
#include "driver/two_row_layout.h"
#include "platform/ansi.h"

namespace driver {
namespace {

using platform::ansi::Page;

// A few thousand characters at a time: small beside any text a host passes.
constexpr size_t kPiece = 4096;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

std::string ShownText(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  RowsReader rows;
  while (!text.empty() && !rows.Complete()) {
    // Characters a full row drops need no converting: in the ANSI code pages a line end is
    // one byte, and no other character's bytes are a line end.
    if (rows.Dropping()) {
      text.remove_prefix(std::min(text.find_first_of(u"\r\n"), text.size()));
      if (text.empty()) break;
    }
    size_t piece = std::min(kPiece, text.size());
    // The two halves of a surrogate pair go together: apart, each would become a "?".
    if (piece < text.size() && IsHighSurrogate(text[piece - 1])) --piece;
    rows.Add(platform::ansi::FromUtf16(text.substr(0, piece), Page::Thread));
    text.remove_prefix(piece);
  }
  return rows.Kept();
}

}  // namespace

SentTextParameters::SentTextParameters(std::u16string_view key, std::u16string_view text) : text_(ShownText(text)) {
  // Every character gives at least one byte, a surrogate pair at least one: a longer key
  // has more bytes than a display's number or name holds.
  if (key.find(u'\0') == std::u16string_view::npos && key.size() <= 2 * kMaxFieldLength)
    key_ = platform::ansi::FromUtf16(key, Page::Thread);
}

int32_t SentTextParameters::SendTo(CDisplayTable& table) const {
  return key_ ? table.Send(key_->c_str(), text_.c_str()) : kNoSuchDisplay;
}

}  // namespace driver
