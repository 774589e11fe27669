#pragma once
// Draws the glass on the terminal: a frame of 20 x 2 cells and a status line, redrawn
// in place on a terminal, printed anew for each change when the output is a pipe or file.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/display-sim/screen.h"

namespace display_sim {

// The lines of the drawing, without escape sequences.
std::vector<std::string> DrawGlass(const Screen& screen, const std::string& status);

class TerminalView {
 public:
  explicit TerminalView(std::FILE* out);
  void Show(const Screen& screen, const std::string& status);

 private:
  std::FILE* out_;
  bool inPlace_;
  size_t drawnLines_ = 0;
};

}  // namespace display_sim
