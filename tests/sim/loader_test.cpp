#include "sim/display-sim/loader.h"

#include <gtest/gtest.h>

namespace display_sim {
namespace {

namespace lp = firmware::loader;
using std::chrono::milliseconds;

std::string Block(char fill) { return std::string(lp::kBlockSize, fill); }

std::string AddressCommand(uint16_t word) {
  auto c = lp::AddressCommand(word);
  return std::string(c.begin(), c.end());
}

std::string DataCommand(const std::string& block) { return std::string(lp::kDataCommandHeader) + block; }

class LoaderTest : public ::testing::Test {
 protected:
  explicit LoaderTest(std::vector<Fault> faults = {}) : plan(std::move(faults)) {}

  // The bytes answered at once, all replies joined.
  std::string Send(const std::string& bytes, milliseconds at = milliseconds(0)) {
    last = loader.Receive(bytes, t0 + at);
    std::string joined;
    for (const auto& r : last.replies) joined += r.bytes;
    return joined;
  }

  std::string flash = std::string(lp::kFlashSize, 'o');  // old firmware
  FaultPlan plan;
  Loader loader{flash, plan};
  Instant t0 = Instant{} + std::chrono::hours(1);
  LoaderOutcome last;
};

TEST_F(LoaderTest, AnswersEachCommandOfTheDialogue) {
  EXPECT_EQ(Send("S"), "VCDLDR1");
  EXPECT_EQ(Send("eRAeS"), "\r");
  EXPECT_EQ(flash, ErasedFlash());
  EXPECT_EQ(Send(AddressCommand(0)), "\r");
  EXPECT_EQ(Send(DataCommand(Block('1'))), "\r");
  EXPECT_FALSE(last.left);
  EXPECT_EQ(Send("EeX"), "\r");
  EXPECT_TRUE(last.left);
  EXPECT_EQ(flash.substr(0, 64), Block('1'));
  EXPECT_EQ(flash.substr(64), std::string(lp::kFlashSize - 64, '\xFF'));
}

TEST_F(LoaderTest, DataLandsAtTwiceTheWordAddress) {
  struct Case {
    size_t block;
    uint16_t word;
  } cases[] = {{1, 0x0000}, {2, 0x0020}, {77, 0x0980}, {128, 0x0FE0}};
  char fill = 'A';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(lp::BlockWordAddress(c.block), c.word);
    ASSERT_EQ(Send(AddressCommand(c.word)), "\r");
    ASSERT_EQ(Send(DataCommand(Block(fill))), "\r");
    EXPECT_EQ(flash.substr(2 * size_t{c.word}, 64), Block(fill));
    ++fill;
  }
  // Neighbouring blocks keep what they held.
  EXPECT_EQ(flash.substr(64, 64), Block('B'));
  EXPECT_EQ(flash.substr(128, 64), Block('o'));
  EXPECT_EQ(flash.substr(2 * 0x0FE0 - 64, 64), Block('o'));
}

TEST_F(LoaderTest, DataWithoutAnAddressFollowsThePreviousBlock) {
  Send(AddressCommand(0x0020));
  Send(DataCommand(Block('x')));
  EXPECT_EQ(Send(DataCommand(Block('y'))), "\r");
  EXPECT_EQ(flash.substr(64, 128), Block('x') + Block('y'));
}

TEST_F(LoaderTest, AddressesOutsideTheFlashAreRefusedAndNothingIsWritten) {
  const std::string before = flash;
  EXPECT_EQ(Send(AddressCommand(0x1000)), "?");
  EXPECT_EQ(Send(DataCommand(Block('z'))), "?");
  EXPECT_EQ(Send(AddressCommand(0x0FE1)), "?");  // the block would run over the end
  EXPECT_EQ(Send(DataCommand(Block('z'))), "?");
  EXPECT_EQ(flash, before);
  // After the last block the next one would lie outside: refused, not written past the end.
  Send(AddressCommand(0x0FE0));
  Send(DataCommand(Block('k')));
  EXPECT_EQ(Send(DataCommand(Block('z'))), "?");
  EXPECT_EQ(flash.size(), lp::kFlashSize);
}

TEST_F(LoaderTest, CommandsSplitOverSeveralReadsAreJoined) {
  const std::string data = DataCommand(Block('q'));
  EXPECT_EQ(Send(AddressCommand(0x0040).substr(0, 1)), "");
  EXPECT_EQ(Send(AddressCommand(0x0040).substr(1), milliseconds(100)), "\r");
  EXPECT_EQ(Send(data.substr(0, 10), milliseconds(200)), "");
  EXPECT_EQ(Send(data.substr(10), milliseconds(300)), "\r");
  EXPECT_EQ(flash.substr(128, 64), Block('q'));
}

TEST_F(LoaderTest, SeveralCommandsInOneReadAreAnsweredInOrder) {
  EXPECT_EQ(Send("S" + AddressCommand(0) + "eRAeS"), "VCDLDR1\r\r");
}

TEST_F(LoaderTest, StrayAndMalformedBytesAreSkipped) {
  EXPECT_EQ(Send("xyz\x01S"), "VCDLDR1");
  EXPECT_EQ(Send("eRAxS"), "VCDLDR1");  // not the erase request: its 'S' is read afresh
  EXPECT_EQ(flash, std::string(lp::kFlashSize, 'o'));
  EXPECT_EQ(Send("EeS"), "VCDLDR1");
  EXPECT_FALSE(last.left);
  // A data command whose header is wrong is no data command.
  EXPECT_EQ(Send("\xBB\x01\x40\x46" "S"), "VCDLDR1");
}

TEST_F(LoaderTest, APartialCommandTimesOut) {
  // A lone 0xBB would otherwise swallow the next 67 bytes, the identification included.
  EXPECT_EQ(Send("\xBB"), "");
  EXPECT_EQ(Send("S", Loader::kCommandTimeout + milliseconds(1)), "VCDLDR1");
}

TEST_F(LoaderTest, BytesAfterTheExitAreNotTaken) {
  EXPECT_EQ(Send("EeXS"), "\r");
  EXPECT_TRUE(last.left);
  EXPECT_EQ(last.consumed, 3u);
}

struct FaultCase {
  const char* name;
  Fault fault;
  std::string command;
  std::vector<TimedBytes> replies;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LoaderFaultTest : public LoaderTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  LoaderFaultTest() : LoaderTest({GetParam().fault}) {}
};

TEST_P(LoaderFaultTest, AnswersAsTheFaultSays) {
  const FaultCase& c = GetParam();
  Send(c.command);
  ASSERT_EQ(last.replies.size(), c.replies.size());
  for (size_t i = 0; i < c.replies.size(); ++i) {
    EXPECT_EQ(last.replies[i].bytes, c.replies[i].bytes) << i;
    EXPECT_EQ(last.replies[i].delay, c.replies[i].delay) << i;
  }
  // The fault is in the log.
  bool noted = false;
  for (const auto& n : last.notes) noted |= n.find("fault") != std::string::npos;
  EXPECT_TRUE(noted);
}

Fault F(LoaderStep step, FaultKind kind, int ms = 0) { return {step, kind, milliseconds(ms), 0}; }

INSTANTIATE_TEST_SUITE_P(
    Faults, LoaderFaultTest,
    ::testing::Values(
        FaultCase{"IdentifySilent", F(LoaderStep::Identify, FaultKind::Silent), "S", {}},
        FaultCase{"IdentifyWrong", F(LoaderStep::Identify, FaultKind::Wrong), "S", {{"???????", milliseconds(0)}}},
        FaultCase{"IdentifyExtra", F(LoaderStep::Identify, FaultKind::Extra), "S", {{"VCDLDR1\r", milliseconds(0)}}},
        FaultCase{"IdentifyExtraAfter",
                  F(LoaderStep::Identify, FaultKind::ExtraAfter, 700),
                  "S",
                  {{"VCDLDR1", milliseconds(0)}, {"\r", milliseconds(700)}}},
        FaultCase{"EraseLate", F(LoaderStep::Erase, FaultKind::Late, 9000), "eRAeS", {{"\r", milliseconds(9000)}}},
        FaultCase{"AddressSilent", F(LoaderStep::Address, FaultKind::Silent), std::string("\xAA\x00\x20", 3), {}},
        FaultCase{"DataWrong",
                  F(LoaderStep::Data, FaultKind::Wrong),
                  std::string(lp::kDataCommandHeader) + std::string(64, 'd'),
                  {{"?", milliseconds(0)}}},
        FaultCase{"ExitExtra", F(LoaderStep::Exit, FaultKind::Extra), "EeX", {{"\r\r", milliseconds(0)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, ASilentStepIsNotCarriedOut) {
  FaultPlan silent({F(LoaderStep::Erase, FaultKind::Silent), F(LoaderStep::Exit, FaultKind::Silent),
                    F(LoaderStep::Data, FaultKind::Silent)});
  Loader quiet(flash, silent);
  quiet.Receive("eRAeS" + AddressCommand(0) + DataCommand(Block('n')) + "EeX", t0);
  EXPECT_EQ(flash, std::string(lp::kFlashSize, 'o'));
  EXPECT_FALSE(quiet.Receive("EeX", t0).left);
}

TEST_F(LoaderTest, AFaultAtTheNthTimeHitsOnlyThatTime) {
  Fault second = F(LoaderStep::Data, FaultKind::Wrong);
  second.occurrence = 2;
  FaultPlan plan2({second});
  Loader faulty(flash, plan2);
  std::string replies;
  for (int i = 0; i < 3; ++i)
    for (const auto& r : faulty.Receive(DataCommand(Block('a' + i)), t0).replies) replies += r.bytes;
  EXPECT_EQ(replies, "\r?\r");
  // A wrong answer still writes: the second block holds its data.
  EXPECT_EQ(flash.substr(64, 64), Block('b'));
}

}  // namespace
}  // namespace display_sim
