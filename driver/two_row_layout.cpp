#include "driver/two_row_layout.h"

#include <algorithm>
#include <cstring>

namespace driver {
namespace {

// A row's characters, moved right by half the free width (rounded down).
std::array<char, kRowWidth> Centred(const std::array<char, kRowWidth>& chars, size_t length) {
  std::array<char, kRowWidth> row;
  row.fill(' ');
  std::memcpy(row.data() + (kRowWidth - length) / 2, chars.data(), length);
  return row;
}

}  // namespace

RowsReader::RowsReader() {
  for (Row& row : rows_) row.chars.fill(' ');
}

void RowsReader::Add(char c) {
  if (c == '\r' || c == '\n') {
    // A line end leaves a row only when that row holds something.
    if (state_ == 1 && rows_[0].length > 0) state_ = 2;
    if (state_ == 2 && rows_[1].length > 0) state_ = 3;
    if (state_ == 3 && rows_[2].length > 0) state_ = 4;
    return;
  }
  if (state_ > 3) return;
  Row& row = rows_[state_ - 1];
  if (row.length < kRowWidth) row.chars[row.length++] = c;
}

void RowsReader::Add(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size() && !Complete();) {
    if (Dropping()) {
      i = bytes.find_first_of("\r\n", i);
      if (i == std::string_view::npos) return;
    }
    Add(bytes[i++]);
  }
}

Frame RowsReader::Lay() const {
  const Row& second = rows_[1];
  const Row& third = rows_[2];
  std::array<char, kRowWidth> row2;
  if (third.length > 0 && second.length + third.length < kRowWidth) {
    row2 = second.chars;
    std::memcpy(row2.data() + kRowWidth - third.length, third.chars.data(), third.length);
  } else {
    row2 = Centred(second.chars, second.length);
  }
  const std::array<char, kRowWidth> row1 = Centred(rows_[0].chars, rows_[0].length);
  Frame frame;
  std::memcpy(frame.data(), row1.data(), kRowWidth);
  std::memcpy(frame.data() + kRowWidth, row2.data(), kRowWidth);
  return frame;
}

std::string RowsReader::Kept() const {
  // A row is only left once it holds something, so the kept rows come first.
  std::string text;
  for (const Row& row : rows_) {
    if (row.length == 0) break;
    text.append(row.chars.data(), row.length).append(1, '\n');
  }
  return text;
}

Frame LayOutText(const char* text) {
  RowsReader rows;
  for (const char* p = text; p != nullptr && *p != '\0' && !rows.Complete();) {
    if (rows.Dropping()) {
      p += std::strcspn(p, "\r\n");
      if (*p == '\0') break;
    }
    rows.Add(*p++);
  }
  return rows.Lay();
}

}  // namespace driver
