// displayctl discover and configure against converter-sims on the other side of a veth
// pair: what is found, what a configuration changes, and what it must leave alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/discovery/converter_sim_process.h"
#include "tests/discovery/namespace_pair.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using discovery_testing::ConverterSimProcess;
using testing_support::ProgramResult;

const std::string kHeader = "MAC                IP address       Mask             Speed   Framing\n";
// One inside the tool's subnet (10.250.0.0/24), one outside it.
const std::string kRowA = "02 00 00 00 00 0A  10.250.0.20      255.255.255.0    9600    8N1\n";
const std::string kRowB = "02 00 00 00 00 0B  192.168.77.5     255.255.0.0      115200  7E2\n";
const std::vector<std::string> kSimA = {"--mac", "02:00:00:00:00:0A", "--ip", "10.250.0.20", "--mask",
                                        "255.255.255.0", "--framing", "8N1"};
const std::vector<std::string> kSimB = {"--mac",  "02:00:00:00:00:0B", "--ip",    "192.168.77.5", "--mask",
                                        "255.255.0.0", "--baud", "115200", "--framing", "7E2"};

ProgramResult Displayctl(const std::vector<std::string>& args) {
  return testing_support::RunProgram(testing_support::BinDir() + "/displayctl", args);
}

ProgramResult Discover() { return Displayctl({"discover", "--wait", "300"}); }

class ConvertersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_INSIDE_NAMESPACE_PAIR();
    inside_ = true;
  }
  bool inside_ = false;
};

TEST_F(ConvertersTest, BothConvertersAreFoundWithTheirValues) {
  if (!inside_) return;
  // Started the other way round: whichever answers first, the rows come in MAC order.
  ConverterSimProcess b(kSimB);
  ASSERT_TRUE(b.Ready());
  ConverterSimProcess a(kSimA);
  ASSERT_TRUE(a.Ready());
  const ProgramResult result = Discover();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, kHeader + kRowA + kRowB);
}

TEST_F(ConvertersTest, NoConverterIsNoRowAndNoFailure) {
  if (!inside_) return;
  const ProgramResult result = Discover();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("no converter answered"), std::string::npos) << result.err;
}

TEST_F(ConvertersTest, AConfigurationChangesOnlyTheAddressedConverter) {
  if (!inside_) return;
  ConverterSimProcess a(kSimA);
  ConverterSimProcess b(kSimB);
  ASSERT_TRUE(a.Ready() && b.Ready());
  const ProgramResult configured =
      Displayctl({"configure", "02:00:00:00:00:0a", "--ip", "10.250.0.070", "--mask", "255.255.0.0", "--baud", "19200",
                  "--framing", "8O1", "--wait", "300"});
  EXPECT_EQ(configured.exitCode, 0) << configured.out << configured.err;
  const std::string newRowA = "02 00 00 00 00 0A  10.250.0.70      255.255.0.0      19200   8O1\n";
  EXPECT_EQ(configured.out, "sent to 02 00 00 00 00 0A: 10.250.0.70 mask 255.255.0.0, 19200 bit/s, 8O1\n" + kHeader +
                                newRowA);
  const ProgramResult after = Discover();
  EXPECT_TRUE(after.out == kHeader + newRowA + kRowB || after.out == kHeader + kRowB + newRowA) << after.out;
}

TEST_F(ConvertersTest, UnsetSerialValuesStayAsReported) {
  if (!inside_) return;
  ConverterSimProcess b(kSimB);
  ASSERT_TRUE(b.Ready());
  const ProgramResult configured =
      Displayctl({"configure", "02-00-00-00-00-0B", "--ip", "192.168.77.6", "--mask", "255.255.255.0", "--wait", "300"});
  EXPECT_EQ(configured.exitCode, 0) << configured.err;
  EXPECT_EQ(Discover().out, kHeader + "02 00 00 00 00 0B  192.168.77.6     255.255.255.0    115200  7E2\n");
}

TEST_F(ConvertersTest, AWrongAccessCodeChangesNothing) {
  if (!inside_) return;
  // displayctl sends the sample code of DisplayAdmin.conf beside it; this converter expects another.
  std::vector<std::string> options = kSimA;
  options.insert(options.end(), {"--access-code", "918273"});
  ConverterSimProcess a(options);
  ASSERT_TRUE(a.Ready());
  const ProgramResult configured =
      Displayctl({"configure", "02:00:00:00:00:0A", "--ip", "10.250.0.70", "--mask", "255.255.0.0", "--wait", "300"});
  EXPECT_EQ(configured.exitCode, 1);
  EXPECT_NE(configured.out.find(kRowA), std::string::npos) << configured.out;
  EXPECT_NE(configured.err.find("did not take the configuration"), std::string::npos) << configured.err;
  EXPECT_EQ(Discover().out, kHeader + kRowA);
}

TEST_F(ConvertersTest, RefusedInputSendsNothing) {
  if (!inside_) return;
  ConverterSimProcess a(kSimA);
  ASSERT_TRUE(a.Ready());
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"02:00:00:00:00:0A", "--ip", "10.250.0.255", "--mask", "255.255.255.0"}, 1,
       "Ошибка в IP адресе. (10.250.0.0)"},
      {{"02:00:00:00:00:0A", "--ip", "0.250.0.7", "--mask", "255.255.255.0"}, 1, "Ошибка в IP адресе."},
      {{"02:00:00:00:00:0A", "--ip", "10.250.0.7", "--mask", "255.255.255.0", "--baud", "fast"}, 1,
       "'fast' is not a valid integer value"},
      {{"02:00:00:00:00:0C", "--ip", "10.250.0.7", "--mask", "255.255.255.0"}, 1,
       "converter 02 00 00 00 00 0C did not answer the search"},
      {{"02:00:00:00:00", "--ip", "10.250.0.7", "--mask", "255.255.255.0"}, 2, "is not a MAC address"},
      {{"02:00:00:00:00:0A", "--ip", "10.250.0.7"}, 2, "--ip and --mask are required"},
      {{"02:00:00:00:00:0A", "--ip", "10.250.0.7", "--mask", "255.0.0.0", "--framing", "9N1"}, 2, "--framing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"configure"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--wait", "200"});
    const ProgramResult result = Displayctl(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("sent to"), std::string::npos) << result.out;
  }
  EXPECT_EQ(Discover().out, kHeader + kRowA);
}

}  // namespace
