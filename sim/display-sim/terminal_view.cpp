#include "sim/display-sim/terminal_view.h"

#include <unistd.h>

namespace display_sim {
namespace {

std::string Repeat(const char* piece, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += piece;
  return s;
}

}  // namespace

std::vector<std::string> DrawGlass(const Screen& screen, const std::string& status) {
  const std::string bar = Repeat("─", kRowWidth);
  return {"┌" + bar + "┐", "│" + screen.RowText(0) + "│", "│" + screen.RowText(1) + "│", "└" + bar + "┘", status};
}

TerminalView::TerminalView(std::FILE* out) : out_(out), inPlace_(isatty(fileno(out)) != 0) {}

void TerminalView::Show(const Screen& screen, const std::string& status) {
  const std::vector<std::string> lines = DrawGlass(screen, status);
  // Back to the top of the last drawing, then overwrite it line by line.
  if (inPlace_ && drawnLines_ > 0) std::fprintf(out_, "\x1b[%zuA", drawnLines_);
  for (const std::string& line : lines) std::fprintf(out_, inPlace_ ? "\r%s\x1b[K\n" : "%s\n", line.c_str());
  drawnLines_ = lines.size();
  std::fflush(out_);
}

}  // namespace display_sim
