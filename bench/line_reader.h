#pragma once
// Plays the display for a benchmark: reads everything that arrives on a descriptor (the
// master end of a pseudo-terminal) so that the line never fills up.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace bench_support {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~LineReader() {
    stop_ = true;
    thread_.join();
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

 private:
  void Run() {
    char buf[4096];
    while (!stop_) {
      pollfd pfd{fd_, POLLIN, 0};
      if (poll(&pfd, 1, 20) > 0 && read(fd_, buf, sizeof buf) <= 0) usleep(100);
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace bench_support
