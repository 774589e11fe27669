// What the driver adds to each text: the layout alone, and one text through gw1 to a
// pseudo-terminal or to a converter on loopback, opening and closing the device or the
// connection each time or keeping it open. Target: at most 0.8 ms per text opened and closed
// each time; a kept TCP connection adds its wait for a reset after each text (5 ms).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/line_reader.h"
#include "driver/two_row_layout.h"
#include "platform/ansi.h"
#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"

namespace {

const std::string kText = platform::ansi::FromUtf8("Товар тест\r\n1х2.34\r\n567.89");

void BM_LayOut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(driver::LayOutText(kText.c_str()));
}
BENCHMARK(BM_LayOut);

// Adds display 5 (the connection kept when the benchmark's argument says so) and times
// one text through gw1 per iteration.
void SendTexts(benchmark::State& state, const char* name, int32_t value, int32_t useTcp) {
  testing_support::DriverModule module;
  if (module.aso1(name, value, 0, useTcp, "5", static_cast<int32_t>(state.range(0))) != 0) {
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

void BM_Gw1ToPseudoTerminal(benchmark::State& state) {
  testing_support::PseudoTerminal pty;
  bench_support::LineReader reader(pty.MasterFd());
  SendTexts(state, pty.SlavePath().c_str(), 4800, 0);
}
BENCHMARK(BM_Gw1ToPseudoTerminal)->ArgName("keep")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Plays the converter: takes every connection and reads everything that arrives on it.
class Converter {
 public:
  Converter() : thread_([this] { Run(); }) {}
  ~Converter() {
    stop_ = true;
    thread_.join();
    for (const pollfd& p : fds_) close(p.fd);
  }
  uint16_t Port() const { return listener_.Port(); }

 private:
  void Run() {
    char buf[4096];
    while (!stop_) {
      // A long queue and a short wait, so that connections made for one text each never
      // fill the queue while this thread waits for its turn on a busy machine.
      for (int peer; (peer = listener_.Accept(0)) >= 0;) fds_.push_back(pollfd{peer, POLLIN, 0});
      if (poll(fds_.data(), fds_.size(), 1) <= 0) continue;
      for (size_t i = 0; i < fds_.size(); ++i) {
        if (fds_[i].revents == 0 || recv(fds_[i].fd, buf, sizeof buf, 0) > 0) continue;
        close(fds_[i].fd);
        fds_.erase(fds_.begin() + static_cast<std::ptrdiff_t>(i--));
      }
    }
  }
  testing_support::LoopbackListener listener_{4096};
  std::vector<pollfd> fds_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_Gw1ToTcp(benchmark::State& state) {
  Converter converter;
  SendTexts(state, "127.0.0.1", converter.Port(), 1);
}
BENCHMARK(BM_Gw1ToTcp)->ArgName("keep")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
