#pragma once
// A stand-in program of the build (bin/converter-sim, bin/display-sim, ...) as a peer for
// tests: started with the arguments given, its first line of output taken as the address
// to use, stopped with SIGTERM.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class StandInProcess {
 public:
  StandInProcess(const std::string& program, const std::vector<std::string>& args);
  ~StandInProcess();
  StandInProcess(const StandInProcess&) = delete;
  StandInProcess& operator=(const StandInProcess&) = delete;

  bool Started() const { return !address_.empty(); }
  // The first line it printed, e.g. "127.0.0.1:PORT" or a pseudo-terminal's path.
  const std::string& Address() const { return address_; }
  // The port of "HOST:PORT"; -1 when there is none.
  int Port() const;
  // Sends SIGTERM and waits; the exit status, or -1 when it had to be killed.
  int Stop();
  // Its process id, for the signals a test sends it (SIGSTOP, SIGCONT, SIGKILL).
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Waits until the file holds `text`.
bool WaitForFileText(const std::string& path, const std::string& text, int timeoutMs = 3000);

}  // namespace testing_support
