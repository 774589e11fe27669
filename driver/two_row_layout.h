#pragma once
// How a text stands on the two rows of twenty characters: the 40 bytes the display shows.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace driver {

constexpr size_t kRowWidth = 20;
constexpr size_t kFrameSize = 2 * kRowWidth;

using Frame = std::array<char, kFrameSize>;

// Reads a text byte by byte as the layout does and keeps only what the rows can show: the
// first three lines that hold something, each cut at twenty characters. The text may come
// in pieces, so a text of any length costs no more than its rows.
class RowsReader {
 public:
  RowsReader();
  void Add(char c);
  // Bytes of the text; it has no zero byte (the text ends before one).
  void Add(std::string_view bytes);
  // Nothing more can change the rows: a line end followed the third line.
  bool Complete() const { return state_ == 4; }
  // The row being filled is full: what comes before the next line end is dropped.
  bool Dropping() const { return state_ <= 3 && rows_[state_ - 1].length == kRowWidth; }
  // Line 1 centred on row 1; line 2 on row 2 and, when both fit with a space between them,
  // line 3 right-aligned on row 2.
  Frame Lay() const;
  // The kept lines, each ended by LF: a text that lays out as the whole one read so far.
  std::string Kept() const;

 private:
  struct Row {
    std::array<char, kRowWidth> chars;
    size_t length = 0;
  };
  Row rows_[3];
  int state_ = 1;  // the row being filled, 4 once all three are left
};

// The frame of a zero-terminated text.
Frame LayOutText(const char* text);

}  // namespace driver
