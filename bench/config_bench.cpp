// vr1 rereading settings.ini with 100 display sections: every device opened and closed
// once (pseudo-terminals), or every port failing to open (devices that do not exist,
// converters that refuse the connection, converters that never answer the connect, one
// each or all behind the same one). Target for the converters that never answer: at most
// 3.5 s for the whole reload.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/driver_module.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/stalled_peers.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kDisplays = 100;

// Writes the sections beside a fresh copy of the driver and times vr1; `firstResult` is
// what gw1 must answer for display 1 after a load, so a load that read nothing is caught.
void TimeLoad(benchmark::State& state, const std::string& sections, int32_t firstResult) {
  testing_support::DriverModule module;
  testing_support::WriteFile(module.Directory() + "/settings.ini", sections);
  auto vr1 = reinterpret_cast<testing_support::DriverModule::Vr1>(module.Symbol("vr1"));
  vr1();
  if (module.gw1(1, "check") != firstResult || module.gw1(kDisplays, "check") != firstResult) {
    state.SkipWithError("the displays were not loaded");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(vr1());
  state.counters["displays"] = kDisplays;
}

std::string Section(int i, const std::string& keys) {
  return "[VORLANCD" + std::to_string(i) + "]\r\nfNum=" + std::to_string(i + 1) + "\r\n" + keys;
}

// Times vr1 of sections whose converters never answer; the last one read must be in the
// table with its connect failing, so a load that read nothing is caught.
void TimeUnansweredLoad(benchmark::State& state, const std::string& sections) {
  testing_support::DriverModule module;
  testing_support::WriteFile(module.Directory() + "/settings.ini", sections);
  auto vr1 = reinterpret_cast<testing_support::DriverModule::Vr1>(module.Symbol("vr1"));
  for (auto _ : state) benchmark::DoNotOptimize(vr1());
  if (module.gw1(kDisplays, "check") != 1 || module.gw1(kDisplays + 1, "check") != 8)
    state.SkipWithError("the displays were not loaded");
  state.counters["displays"] = kDisplays;
}

void BM_LoadSerialDisplays(benchmark::State& state) {
  std::vector<std::unique_ptr<testing_support::PseudoTerminal>> ptys;
  std::string ini;
  for (int i = 0; i < kDisplays; ++i) {
    ptys.push_back(std::make_unique<testing_support::PseudoTerminal>());
    ini += Section(i, "fComPortName=" + ptys.back()->SlavePath() + "\r\nfComBaudRate=9600\r\n");
  }
  TimeLoad(state, ini, 0);
}
BENCHMARK(BM_LoadSerialDisplays)->Unit(benchmark::kMillisecond);

void BM_LoadMissingSerialDevices(benchmark::State& state) {
  std::string ini;
  for (int i = 0; i < kDisplays; ++i) ini += Section(i, "fComPortName=/dev/vorlancd-missing-" + std::to_string(i) + "\r\n");
  TimeLoad(state, ini, 1);
}
BENCHMARK(BM_LoadMissingSerialDevices)->Unit(benchmark::kMillisecond);

void BM_LoadRefusedConverters(benchmark::State& state) {
  const std::string port = std::to_string(testing_support::RefusedPort());
  std::string ini;
  for (int i = 0; i < kDisplays; ++i) ini += Section(i, "fIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + port + "\r\n");
  TimeLoad(state, ini, 1);
}
BENCHMARK(BM_LoadRefusedConverters)->Unit(benchmark::kMillisecond);

// Every section has a converter of its own (a converter serves one client, so connects to
// the same one wait for each other) whose accept queue is full: no connect is ever answered.
void BM_LoadUnansweredConverters(benchmark::State& state) {
  std::vector<std::unique_ptr<testing_support::UnansweredConnects>> converters;
  std::string ini;
  for (int i = 0; i < kDisplays; ++i) {
    converters.push_back(std::make_unique<testing_support::UnansweredConnects>());
    if (!converters.back()->Full()) {
      state.SkipWithError("a converter's queue did not fill");
      return;
    }
    ini += Section(i, "fIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(converters.back()->Port()) + "\r\n");
  }
  TimeUnansweredLoad(state, ini);
}
// One reload takes seconds: once is enough.
BENCHMARK(BM_LoadUnansweredConverters)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every section behind the same converter, which never answers the connect: the connects
// to one converter take turns, so only the reload's shared deadline bounds them.
void BM_LoadDisplaysBehindOneSilentConverter(benchmark::State& state) {
  testing_support::UnansweredConnects converter;
  if (!converter.Full()) {
    state.SkipWithError("the converter's queue did not fill");
    return;
  }
  std::string ini;
  for (int i = 0; i < kDisplays; ++i)
    ini += Section(i, "fIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(converter.Port()) + "\r\n");
  TimeUnansweredLoad(state, ini);
}
BENCHMARK(BM_LoadDisplaysBehindOneSilentConverter)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
