// The driver under load: 100 displays configured in settings.ini (half on pseudo-terminals,
// half behind loopback ports, every third keeping its connection), texts sent round-robin
// through gw1 to display-sim, and every frame each display logged compared with the text
// it was sent: none lost, none garbled. Afterwards the host holds no more descriptors and
// no more heap than after the first round.
//
// CI sends 1000 texts; the full run of 10 000 is
//   VORLANCD_LOAD_TEXTS=10000 build/tests/sim_load_integration_test
#include <dirent.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/driver_module.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLAN_HEAP_MEASURABLE 0  // the sanitizer's allocator keeps freed memory in quarantine
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLAN_HEAP_MEASURABLE 0
#endif
#endif
#ifndef VORLAN_HEAP_MEASURABLE
#define VORLAN_HEAP_MEASURABLE 1
#endif

namespace {

using testing_support::DisplaySimProcess;
using testing_support::DriverModule;
using testing_support::LoggedFrame;
using testing_support::TempDir;

constexpr int kDisplays = 100;

int OpenDescriptors() {
  int count = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') ++count;
  }
  closedir(d);
  return count - 1;  // the directory stream itself
}

long TextsToSend() {
  const char* v = std::getenv("VORLANCD_LOAD_TEXTS");
  const long n = v != nullptr ? std::atol(v) : 1000;
  return n > 0 ? n : 1000;
}

std::string Centred(const std::string& s) {
  const size_t left = (20 - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(20 - left - s.size(), ' ');
}

// Text number `i` (from 0) goes to display i % 100 + 1; three lines, so that all of the
// layout is at work, and different lengths, so that a frame of another text cannot pass.
std::string TextFor(long i) {
  return "Display " + std::to_string(i % kDisplays + 1) + "\r\nN" + std::to_string(i) + "\r\n" +
         std::string(static_cast<size_t>(i % 7), '*');
}

LoggedFrame FrameFor(long i) {
  LoggedFrame f;
  f.row1 = Centred("Display " + std::to_string(i % kDisplays + 1));
  const std::string second = "N" + std::to_string(i);
  const std::string third(static_cast<size_t>(i % 7), '*');
  f.row2 = third.empty() ? Centred(second) : second + std::string(20 - second.size() - third.size(), ' ') + third;
  return f;
}

TEST(Load, TextsRoundRobinToAHundredDisplaysArriveWhole) {
  const long texts = TextsToSend();
  TempDir dir;
  std::vector<std::unique_ptr<TempDir>> simDirs;
  std::vector<std::unique_ptr<DisplaySimProcess>> sims;
  std::string settings;
  for (int n = 0; n < kDisplays; ++n) {
    simDirs.push_back(std::make_unique<TempDir>());
    const bool tcp = n % 2 == 1;
    const std::string link = simDirs.back()->File("display");
    sims.push_back(std::make_unique<DisplaySimProcess>(
        tcp ? std::vector<std::string>{"--tcp", "0"} : std::vector<std::string>{"--pty", link, "--baud", "4800"},
        simDirs.back()->Path()));
    ASSERT_TRUE(sims.back()->Started()) << "display-sim " << n;
    settings += "[VORLANCD" + std::to_string(n) + "]\r\nfNum=" + std::to_string(n + 1) + "\r\nfType=0\r\n";
    settings += "fLeaveConnect=" + std::string(n % 3 == 0 ? "1" : "0") + "\r\n";
    if (tcp)
      settings += "fIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(sims.back()->Port()) + "\r\n";
    else
      settings += "fIsComPort=1\r\nfComBaudRate=4800\r\nfComPortName=" + link + "\r\n";
  }
  DriverModule driver(dir.Path());
  testing_support::WriteFile(dir.File("settings.ini"), settings);
  auto vr1 = reinterpret_cast<DriverModule::Vr1>(driver.Symbol("vr1"));
  ASSERT_EQ(vr1(), 0);

  int descriptorsAfterFirstRound = 0;
  size_t heapAfterFirstRound = 0;
  for (long i = 0; i < texts; ++i) {
    ASSERT_EQ(driver.gw1(static_cast<int32_t>(i % kDisplays + 1), TextFor(i).c_str()), 0) << "text " << i;
    if (i == kDisplays - 1) {
      descriptorsAfterFirstRound = OpenDescriptors();
      heapAfterFirstRound = mallinfo2().uordblks;
    }
  }
  const int descriptorsAtEnd = OpenDescriptors();
  const size_t heapAtEnd = mallinfo2().uordblks;

  // Every display logged exactly its texts, in order, each whole.
  long missing = 0;
  for (int n = 0; n < kDisplays; ++n) {
    const size_t expected = static_cast<size_t>(texts / kDisplays + (n < texts % kDisplays ? 1 : 0));
    const std::vector<LoggedFrame> frames = sims[static_cast<size_t>(n)]->WaitForFrames(expected, 10000);
    EXPECT_EQ(frames.size(), expected) << "display " << n + 1;
    for (size_t k = 0; k < frames.size() && k < expected; ++k) {
      const LoggedFrame want = FrameFor(static_cast<long>(k) * kDisplays + n);
      const LoggedFrame& got = frames[k];
      if (!got.complete || got.row1 != want.row1 || got.row2 != want.row2 || !got.note.empty()) {
        ++missing;
        ADD_FAILURE() << "display " << n + 1 << " frame " << k << ": |" << got.row1 << "|" << got.row2 << "| "
                      << got.note << " instead of |" << want.row1 << "|" << want.row2 << "|";
        break;
      }
    }
  }
  EXPECT_EQ(missing, 0);

  EXPECT_EQ(descriptorsAtEnd, descriptorsAfterFirstRound) << "descriptors grew";
  if (VORLAN_HEAP_MEASURABLE) {
    EXPECT_LE(heapAtEnd, heapAfterFirstRound + 64 * 1024)
        << "heap grew from " << heapAfterFirstRound << " to " << heapAtEnd << " bytes";
  }
  RecordProperty("texts", static_cast<int>(texts));
  std::printf("%ld texts to %d displays; descriptors %d -> %d; heap in use %zu -> %zu bytes\n", texts, kDisplays,
              descriptorsAfterFirstRound, descriptorsAtEnd, heapAfterFirstRound, heapAtEnd);
}

}  // namespace
