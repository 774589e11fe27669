#include "tests/support/display_sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Reads the first line from `fd` within the time.
std::string FirstLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return {};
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
    : logPath_(dir + "/display-sim.log") {
  std::vector<std::string> argv{BinDir() + "/display-sim"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--quiet", "--log", logPath_});
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  close(out[1]);
  if (pid_ > 0) address_ = FirstLine(out[0], 5000);
  close(out[0]);
}

DisplaySimProcess::~DisplaySimProcess() { Stop(); }

int DisplaySimProcess::Port() const {
  const size_t colon = address_.rfind(':');
  return colon == std::string::npos ? -1 : std::stoi(address_.substr(colon + 1));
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
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (LogText().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int DisplaySimProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
