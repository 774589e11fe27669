#include "driver/two_row_layout.h"

#include <algorithm>
#include <cstring>

namespace driver {
namespace {

struct Row {
  std::array<char, kRowWidth> chars;
  size_t length = 0;
  Row() { chars.fill(' '); }
  void Put(char c) {
    if (length < kRowWidth) chars[length++] = c;
  }
};

// Moves a row's characters right by half the free width (rounded down).
void Centre(Row& row) {
  size_t shift = (kRowWidth - row.length) / 2;
  if (shift == 0) return;
  std::memmove(row.chars.data() + shift, row.chars.data(), row.length);
  std::fill_n(row.chars.begin(), shift, ' ');
}

}  // namespace

Frame LayOutText(const char* text) {
  Row rows[3];
  int state = 1;
  for (const char* p = text; p && *p; ++p) {
    char c = *p;
    if (c == '\r' || c == '\n') {
      // A line end leaves a row only when that row holds something.
      if (state == 1 && rows[0].length > 0) state = 2;
      if (state == 2 && rows[1].length > 0) state = 3;
      if (state == 3 && rows[2].length > 0) state = 4;
      continue;
    }
    if (state <= 3) rows[state - 1].Put(c);
  }
  Centre(rows[0]);
  Row& second = rows[1];
  const Row& third = rows[2];
  if (third.length > 0 && second.length + third.length < kRowWidth) {
    std::memcpy(second.chars.data() + kRowWidth - third.length, third.chars.data(), third.length);
  } else {
    Centre(second);
  }
  Frame frame;
  std::memcpy(frame.data(), rows[0].chars.data(), kRowWidth);
  std::memcpy(frame.data() + kRowWidth, second.chars.data(), kRowWidth);
  return frame;
}

}  // namespace driver
