// The firmware image reader on a full 128 KiB image: Intel HEX with short and with the
// longest records, in memory and from disk, and the encoded kind of the same.
// Target: at most 10 ms per reading on this machine.
#include <benchmark/benchmark.h>

#include <string>

#include "admin/core/firmware/image_encoder.h"
#include "admin/core/firmware/image_reader.h"
#include "tests/support/intel_hex.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fw = admin::firmware;

const std::string kKey(fw::kFileKeySize, '\x5C');

// Every byte of the image, in records of `recordSize` data bytes, both 64 KiB halves.
std::string FullImageHex(std::size_t recordSize) {
  std::string text;
  for (const std::size_t base : {std::size_t{0}, std::size_t{0x10000}}) {
    text += base == 0 ? ":020000020000FC\r\n" : ":020000021000EC\r\n";
    for (std::size_t address = 0; address < 0x10000; address += recordSize) {
      std::string data;
      for (std::size_t i = 0; i < recordSize && address + i < 0x10000; ++i) data += static_cast<char>((base + address + i) * 7);
      text += testing_support::HexDataRecord(static_cast<unsigned>(address), data) + "\r\n";
    }
  }
  return text + ":00000001FF\r\n";
}

void Check(benchmark::State& state, const fw::ImageReadResult& result) {
  if (!result.Accepted()) state.SkipWithError(result.message.c_str());
}

void ReadInMemory(benchmark::State& state, bool encoded) {
  const std::string hex = FullImageHex(static_cast<std::size_t>(state.range(0)));
  const std::string file = encoded ? fw::EncodeFirmwareFile(hex, kKey) : hex;
  const char* name = encoded ? "/fw/image.firmcd" : "/fw/image.hex";
  for (auto _ : state) {
    auto result = fw::ReadImage(name, file, kKey);
    benchmark::DoNotOptimize(result.image.data());
    Check(state, result);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

void ReadFromDisk(benchmark::State& state, bool encoded) {
  const std::string hex = FullImageHex(static_cast<std::size_t>(state.range(0)));
  testing_support::TempDir dir;
  const std::string path = dir.File(encoded ? "image.firmcd" : "image.hex");
  testing_support::WriteFile(path, encoded ? fw::EncodeFirmwareFile(hex, kKey) : hex);
  for (auto _ : state) {
    auto result = fw::ReadImageFile(path, kKey);
    benchmark::DoNotOptimize(result.image.data());
    Check(state, result);
  }
}

void HexInMemory(benchmark::State& state) { ReadInMemory(state, false); }
void HexFromDisk(benchmark::State& state) { ReadFromDisk(state, false); }
void FirmcdInMemory(benchmark::State& state) { ReadInMemory(state, true); }
void FirmcdFromDisk(benchmark::State& state) { ReadFromDisk(state, true); }

BENCHMARK(HexInMemory)->Arg(16)->Arg(244)->Unit(benchmark::kMillisecond);
BENCHMARK(HexFromDisk)->Arg(16)->Arg(244)->Unit(benchmark::kMillisecond);
BENCHMARK(FirmcdInMemory)->Arg(16)->Arg(244)->Unit(benchmark::kMillisecond);
BENCHMARK(FirmcdFromDisk)->Arg(16)->Arg(244)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
