#pragma once
// A program's output or a file's text, line by line. Header-only, like program_run.h.
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The lines as they are: a carriage return before a line feed stays in its line.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a text that may end them with CR LF, as Windows programs do, without the CR.
inline std::vector<std::string> LinesWithoutCr(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

}  // namespace testing_support
