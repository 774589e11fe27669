#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace platform::console {

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool ReadSecretLine(const std::string& prompt, std::string& line) {
  line.clear();
  termios saved{};
  const bool terminal = StdinIsTerminal() && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << prompt << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n" << std::flush;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return got;
}

}  // namespace platform::console
