// The settings password's key derivation at the stored 100000 iterations: making a new
// hash value and matching an entry. It runs on the window's thread: target well under 0.3 s.
#include <benchmark/benchmark.h>

#include "admin/core/password_store.h"

namespace {

void MakeHashValue(benchmark::State& state) {
  for (auto _ : state) {
    auto value = admin::MakePasswordHash("Пароль-настроек");
    if (!value) state.SkipWithError("no hash value");
    benchmark::DoNotOptimize(value);
  }
}

void MatchEntry(benchmark::State& state) {
  const auto value = admin::MakePasswordHash("Пароль-настроек");
  const admin::StoredPassword stored = admin::ParseStoredPassword(value.value_or(""));
  for (auto _ : state) {
    const bool matches = admin::PasswordMatches(stored, "Пароль-настроек");
    if (!matches) state.SkipWithError("no match");
    benchmark::DoNotOptimize(matches);
  }
}

BENCHMARK(MakeHashValue)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
