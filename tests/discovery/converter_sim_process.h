#pragma once
// converter-sim with its UDP side as a peer on the converter side of the namespace pair:
// started through `ip netns exec`, ready once it has printed its first line, stopped with
// SIGTERM. Only for tests running inside the pair.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/discovery/namespace_pair.h"
#include "tests/support/temp_dir.h"

namespace discovery_testing {

class ConverterSimProcess {
 public:
  explicit ConverterSimProcess(const std::vector<std::string>& options) {
    const std::string ip = "/usr/sbin/ip";
    const std::string sim = testing_support::BinDir() + "/converter-sim";
    std::vector<std::string> words = {ip, "netns", "exec", ConverterNamespace(), sim, "--udp", "--port", "0"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      execv(ip.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    firstLine_ = ReadLine(out[0], 5000);
    close(out[0]);
  }

  ~ConverterSimProcess() { Stop(); }
  ConverterSimProcess(const ConverterSimProcess&) = delete;
  ConverterSimProcess& operator=(const ConverterSimProcess&) = delete;

  // The UDP side is open before the first line goes out.
  bool Ready() const { return !firstLine_.empty(); }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  static std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      char c;
      if (poll(&p, 1, timeoutMs) != 1 || read(fd, &c, 1) != 1) return {};
      if (c == '\n') return line;
      line += c;
    }
  }

  pid_t pid_ = -1;
  std::string firstLine_;
};

}  // namespace discovery_testing
