#pragma once
// SentText's key and text as both components hand them to their display table: from the
// host's UTF-16 texts to the driver's 8-bit ones, in the ANSI code page of the calling
// thread. Memory follows what goes to the display, not what the host passed: the text is
// converted piece by piece into the rows it can fill, whatever its length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/display_table.h"

namespace driver {

class SentTextParameters {
 public:
  SentTextParameters(std::u16string_view key, std::u16string_view text);

  // The table's answer for the key and the text; 8 for a key that can match no display.
  int32_t SendTo(CDisplayTable& table) const;

  // None when the key holds U+0000 (no display's number or name has a zero inside, and
  // the driver's texts end at one) or is longer than a display's number or name can be.
  const std::optional<std::string>& Key() const { return key_; }
  // The text up to its first U+0000, as far as the rows show it (RowsReader::Kept).
  const std::string& Text() const { return text_; }

 private:
  std::optional<std::string> key_;
  std::string text_;
};

}  // namespace driver
