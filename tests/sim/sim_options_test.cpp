#include "sim/display-sim/sim_options.h"

#include <gtest/gtest.h>

namespace display_sim {
namespace {

std::optional<SimOptions> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string e;
  auto options = ParseOptions(args, e);
  if (error) *error = e;
  return options;
}

TEST(SimOptions, ReadsEverySetting) {
  auto o = Parse({"--pty", "/tmp/d", "--baud", "9600", "--log", "l.txt", "--quiet", "--flash-dump", "f.bin",
                  "--flash-load", "old.bin", "--fault", "data:wrong@2", "--fault", "erase:late:9000"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->ptyLink, "/tmp/d");
  EXPECT_EQ(o->tcpPort, -1);
  EXPECT_EQ(o->baudRate, 9600);
  EXPECT_EQ(o->logPath, "l.txt");
  EXPECT_TRUE(o->quiet);
  EXPECT_EQ(o->flashDump, "f.bin");
  EXPECT_EQ(o->flashLoad, "old.bin");
  ASSERT_EQ(o->faults.size(), 2u);
  EXPECT_EQ(o->faults[0].step, LoaderStep::Data);
  EXPECT_EQ(o->faults[0].kind, FaultKind::Wrong);
  EXPECT_EQ(o->faults[0].occurrence, 2);
  EXPECT_EQ(o->faults[1].kind, FaultKind::Late);
  EXPECT_EQ(o->faults[1].delay, std::chrono::milliseconds(9000));
  EXPECT_EQ(o->faults[1].occurrence, 0);

  auto tcp = Parse({"--tcp", "0"});
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->tcpPort, 0);
  EXPECT_EQ(tcp->baudRate, 9600) << "a display as delivered";
  EXPECT_FALSE(tcp->quiet);
}

TEST(SimOptions, RefusesWhatMakesNoSense) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--pty", "a", "--tcp", "1"},
      {"--pty"},
      {"--pty", ""},
      {"--tcp", "65536"},
      {"--tcp", "12x"},
      {"--tcp", "-1"},
      {"--pty", "a", "--baud", "0"},
      {"--pty", "a", "--baud", "fast"},
      {"--pty", "a", "--bogus"},
      {"--pty", "a", "--fault", "identify"},
      {"--pty", "a", "--fault", "boot:silent"},
      {"--pty", "a", "--fault", "data:sometimes"},
      {"--pty", "a", "--fault", "erase:late"},
      {"--pty", "a", "--fault", "erase:late:soon"},
      {"--pty", "a", "--fault", "erase:wrong:100"},
      {"--pty", "a", "--fault", "data:wrong@0"},
      {"--pty", "a", "--fault", "data:wrong@"},
      {"--pty", "a", "--fault", "restart:wrong"},
      {"--pty", "a", "--fault", "restart:extra"},
  };
  for (const auto& args : bad) {
    std::string error;
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_FALSE(Parse(args, &error)) << joined;
    EXPECT_FALSE(error.empty()) << joined;
  }
}

TEST(SimOptions, FaultsForEveryStep) {
  std::string error;
  for (const char* text : {"restart:silent", "restart:late:3000", "identify:extra", "identify:extra-after:500",
                           "erase:silent@1", "address:wrong@128", "data:late:10", "exit:extra"}) {
    auto f = ParseFault(text, error);
    ASSERT_TRUE(f) << text << ": " << error;
    EXPECT_EQ(std::string(StepName(f->step)) + ":" + KindName(f->kind),
              std::string(text).substr(0, std::string(text).find_first_of("@:", std::string(text).find(':') + 1)));
  }
}

TEST(SimOptions, HelpNeedsNothingElse) {
  auto o = Parse({"--help"});
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->help);
  EXPECT_NE(UsageText().find("--fault"), std::string::npos);
}

}  // namespace
}  // namespace display_sim
