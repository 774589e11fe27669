#pragma once
// The glass: two rows of twenty cells, each holding one byte of the ANSI code page.
#include <array>
#include <string>
#include <string_view>

#include "sim/display-sim/frame_assembler.h"

namespace display_sim {

class Screen {
 public:
  Screen() { cells_.fill(' '); }

  // A frame fills the cells from the top left; a short frame leaves the rest as it was.
  void Show(std::string_view frame);
  std::string_view Row(size_t row) const { return {cells_.data() + row * kRowWidth, kRowWidth}; }
  // A row as UTF-8 text of exactly twenty characters, ready for a terminal or a log.
  std::string RowText(size_t row) const;

 private:
  std::array<char, kFrameSize> cells_{};
};

// One byte of the ANSI code page as the character a display cell shows. Control bytes
// become their visible symbols (U+2400 block), so that no cell can move a terminal's
// cursor or break a log line.
std::string CellText(char byte);

}  // namespace display_sim
