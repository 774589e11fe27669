// What the driver adds to each text: the layout alone, and one text through gw1 to a
// pseudo-terminal, opening and closing the device each time or keeping it open.
// Target: at most 0.8 ms per text opened and closed each time.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <benchmark/benchmark.h>

#include "driver/two_row_layout.h"
#include "platform/ansi.h"
#include "tests/support/driver_module.h"
#include "tests/support/pseudo_terminal.h"

namespace {

const std::string kText = platform::ansi::FromUtf8("Товар тест\r\n1х2.34\r\n567.89");

void BM_LayOut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(driver::LayOutText(kText.c_str()));
}
BENCHMARK(BM_LayOut);

// Plays the display: reads everything that arrives so the line never fills up.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~Reader() {
    stop_ = true;
    thread_.join();
  }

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

void BM_Gw1ToPseudoTerminal(benchmark::State& state) {
  testing_support::PseudoTerminal pty;
  testing_support::DriverModule module;
  Reader reader(pty.MasterFd());
  const int32_t keep = static_cast<int32_t>(state.range(0));
  if (module.aso1(pty.SlavePath().c_str(), 4800, 0, 0, "5", keep) != 0) {
    state.SkipWithError("display did not open");
    return;
  }
  for (auto _ : state) {
    if (module.gw1(5, kText.c_str()) != 0) {
      state.SkipWithError("send failed");
      break;
    }
  }
}
BENCHMARK(BM_Gw1ToPseudoTerminal)->ArgName("keep")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
