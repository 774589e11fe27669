// A long text sent through the Native component, the COM component and gw1: the heap grows
// by less than 1 MB beyond the host's own copy of the text, because the driver keeps of a
// text only what its rows show; and the display shows what it would of the whole text.
// The 100-million-character figures come from bench/sent_text_memory_bench.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "tests/driver/long_text_sends.h"
#include "tests/support/heap_counter.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HeapCounter;

constexpr std::size_t kLength = 4'000'000;  // characters: 8 MB of UTF-16 in the host
constexpr std::size_t kBound = 1 << 20;

class SentTextMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HeapCounter::Available()) GTEST_SKIP() << "a sanitizer's allocator is in place of the counted one";
    testing_support::WriteFile(dir_.File("settings.ini"),
                               "[VORLANCD0]\nfNum=5\nfIsComPort=1\nfComBaudRate=9600\nfComPortName=" +
                                   display_.SlavePath() + "\n");
  }
  std::string Module(const std::string& name) {
    fs::copy_file(testing_support::BinDir() + "/" + name, dir_.File(name));
    return dir_.File(name);
  }
  // One line of millions of characters, then two short ones: row 1 holds the first 20.
  static std::u16string Text() { return u"Начало" + std::u16string(kLength, u'ж') + u"\r\nитог\r\n5.00"; }
  void ExpectShownAndSmall(const driver_testing::HeapOfSend& sent) {
    EXPECT_EQ(sent.answer, 0);
    EXPECT_LT(sent.growth, kBound) << "the heap grew by " << sent.growth << " bytes";
    const std::string row1 = platform::ansi::FromUtf16(u"Началожжжжжжжжжжжжжж");
    EXPECT_EQ(display_.Read(40), row1 + platform::ansi::FromUtf16(u"итог            5.00"));
  }

  testing_support::TempDir dir_;
  testing_support::PseudoTerminal display_;
};

TEST_F(SentTextMemory, ThroughTheNativeComponent) {
  ExpectShownAndSmall(driver_testing::SendThroughNative(Module("libVorlanCDNative.so"), Text()));
}

TEST_F(SentTextMemory, ThroughTheComComponent) {
  ExpectShownAndSmall(driver_testing::SendThroughCom(Module("VorlanCDComServer.so"), Text()));
}

TEST_F(SentTextMemory, ThroughGw1) {
  ExpectShownAndSmall(driver_testing::SendThroughGw1(Module("VorlanCDComServer.so"), platform::ansi::FromUtf16(Text())));
}

}  // namespace
