#include "tests/support/display_sim_process.h"

#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

size_t Utf8Length(const std::string& s, size_t from, size_t characters) {
  size_t i = from;
  for (size_t n = 0; n < characters && i < s.size(); ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i - from;
}

}  // namespace

std::vector<LoggedFrame> ParseDisplayLog(const std::string& text) {
  std::vector<LoggedFrame> frames;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // "<date> <time> frame |row1|row2|" or "<date> <time> partial N/40 |row1|row2|"
    const size_t kind = line.find(' ', line.find(' ') + 1) + 1;
    if (kind == 0) continue;
    LoggedFrame frame;
    size_t bar;
    if (line.compare(kind, 7, "frame |") == 0) {
      bar = kind + 6;
    } else if (line.compare(kind, 8, "partial ") == 0 && (bar = line.find(" |", kind)) != std::string::npos) {
      frame.complete = false;
      bar += 1;
    } else {
      continue;
    }
    const size_t first = bar + 1;
    const size_t firstLength = Utf8Length(line, first, 20);
    const size_t second = first + firstLength + 1;
    const size_t secondLength = Utf8Length(line, second, 20);
    frame.row1 = line.substr(first, firstLength);
    frame.row2 = line.substr(second, secondLength);
    if (second + secondLength + 2 < line.size()) frame.note = line.substr(second + secondLength + 2);
    frames.push_back(std::move(frame));
  }
  return frames;
}

DisplaySimProcess::DisplaySimProcess(const std::vector<std::string>& args, const std::string& dir)
    : logPath_(dir + "/display-sim.log"), process_("display-sim", Arguments(args, logPath_)) {}

std::vector<std::string> DisplaySimProcess::Arguments(std::vector<std::string> args, const std::string& logPath) {
  args.insert(args.end(), {"--quiet", "--log", logPath});
  return args;
}

std::string DisplaySimProcess::LogText() const { return ReadFile(logPath_); }

std::vector<LoggedFrame> DisplaySimProcess::WaitForFrames(size_t count, int timeoutMs) const {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<LoggedFrame> frames = Frames();
  while (frames.size() < count && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frames = Frames();
  }
  return frames;
}

bool DisplaySimProcess::WaitForLog(const std::string& text, int timeoutMs) const {
  return WaitForFileText(logPath_, text, timeoutMs);
}

}  // namespace testing_support
