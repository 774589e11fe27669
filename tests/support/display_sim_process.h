#pragma once
// display-sim (the build's virtual customer display) as a peer for tests: started with
// --quiet and a log in a directory of the test, stopped with SIGTERM.
#include <string>
#include <vector>

#include "tests/support/standin_process.h"

namespace testing_support {

// One frame line of display-sim's log.
struct LoggedFrame {
  bool complete = true;  // false: cut short by an idle gap ("partial N/40")
  std::string row1, row2;  // UTF-8, twenty characters each
  std::string note;        // what follows the rows, e.g. a line mismatch
};

std::vector<LoggedFrame> ParseDisplayLog(const std::string& logText);

class DisplaySimProcess {
 public:
  // Runs BinDir()/display-sim with `args` plus --quiet --log <dir>/display-sim.log and
  // waits for the first line it prints (the path or address to configure).
  DisplaySimProcess(const std::vector<std::string>& args, const std::string& dir);

  bool Started() const { return process_.Started(); }
  // What it printed first: the pseudo-terminal's path, or "127.0.0.1:PORT".
  const std::string& Address() const { return process_.Address(); }
  // The TCP port of "127.0.0.1:PORT".
  int Port() const { return process_.Port(); }
  const std::string& LogPath() const { return logPath_; }
  std::string LogText() const;
  std::vector<LoggedFrame> Frames() const { return ParseDisplayLog(LogText()); }
  // Waits until the log holds at least `count` frames; answers what it holds then.
  std::vector<LoggedFrame> WaitForFrames(size_t count, int timeoutMs = 3000) const;
  // Waits until the log holds `text`.
  bool WaitForLog(const std::string& text, int timeoutMs = 3000) const;
  // Sends SIGTERM and waits; the exit status, or -1 when it had to be killed.
  int Stop() { return process_.Stop(); }
  pid_t Pid() const { return process_.Pid(); }

 private:
  static std::vector<std::string> Arguments(std::vector<std::string> args, const std::string& logPath);

  std::string logPath_;
  StandInProcess process_;
};

}  // namespace testing_support
