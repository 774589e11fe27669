// What the driver adds to each text: the layout alone, and one text through gw1 to a
// pseudo-terminal or to a converter on loopback, opening and closing the device or the
// connection each time or keeping it open. Target: at most 0.8 ms per text opened and closed
// each time; a kept TCP connection adds its wait for a reset after each text (5 ms).
//
// With VORLAN_DRIVER_BEFORE naming the VorlanCDComServer.so of another build, every text
// benchmark runs for that module too, right before the same one for this build's ("/before",
// "/after"), so that both come from one run (bench/driver_bench_before_after.sh).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/line_reader.h"
#include "driver/core/two_row_layout.h"
#include "platform/ansi.h"
#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"

namespace {

const std::string kText = platform::ansi::FromUtf8("Товар тест\r\n1х2.34\r\n567.89");

void BM_LayOut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(driver::core::LayOutText(kText.c_str()));
}
BENCHMARK(BM_LayOut);

// The module a text benchmark loads: this build's, or the other build's.
using Module = std::optional<testing_support::DriverModule::OtherBuild>;

// Adds display 5 (the connection kept when the benchmark's argument says so) and times
// one text through gw1 per iteration.
void SendTexts(benchmark::State& state, const Module& build, const char* name, int32_t value, int32_t useTcp) {
  std::optional<testing_support::DriverModule> loaded;
  if (build) loaded.emplace(*build);
  else loaded.emplace();
  testing_support::DriverModule& module = *loaded;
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

void Gw1ToPseudoTerminal(benchmark::State& state, const Module& build) {
  testing_support::PseudoTerminal pty;
  bench_support::LineReader reader(pty.MasterFd());
  SendTexts(state, build, pty.SlavePath().c_str(), 4800, 0);
}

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

void Gw1ToTcp(benchmark::State& state, const Module& build) {
  Converter converter;
  SendTexts(state, build, "127.0.0.1", converter.Port(), 1);
}

void Register(const char* name, void (*bench)(benchmark::State&, const Module&)) {
  const char* before = std::getenv("VORLAN_DRIVER_BEFORE");
  for (int32_t keep : {0, 1}) {
    if (before != nullptr && *before != '\0') {
      const Module other = testing_support::DriverModule::OtherBuild{before};
      benchmark::RegisterBenchmark((std::string(name) + "/before").c_str(), bench, other)
          ->ArgName("keep")->Arg(keep)->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark((std::string(name) + "/after").c_str(), bench, Module())
          ->ArgName("keep")->Arg(keep)->Unit(benchmark::kMicrosecond);
    } else {
      benchmark::RegisterBenchmark(name, bench, Module())->ArgName("keep")->Arg(keep)->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register("BM_Gw1ToPseudoTerminal", Gw1ToPseudoTerminal);
  Register("BM_Gw1ToTcp", Gw1ToTcp);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
