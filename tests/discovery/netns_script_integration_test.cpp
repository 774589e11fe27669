// scripts/netns: the two sides it makes, the command's exit status, and that nothing it
// made outlives it, whether the command fails or the script is interrupted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/discovery/namespace_pair.h"
#include "tests/support/net_namespace.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

using testing_support::Lines;
using testing_support::ProgramResult;

ProgramResult Netns(const std::vector<std::string>& args) {
  return testing_support::RunProgram(discovery_testing::NetnsScript(), args);
}

bool NamespaceExists(const std::string& name) { return std::filesystem::exists("/run/netns/" + name); }

// Running or sleeping; a zombie waiting for its reaper does not count.
bool Runs(pid_t pid) {
  const std::string stat = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class NetnsScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "needs root: scripts/netns makes network namespaces";
  }
};

TEST_F(NetnsScriptTest, TheCommandRunsOnTheToolSideWithARouteToTheConverterSide) {
  const ProgramResult result = Netns(
      {"--", "sh", "-c",
       "echo $VORLAN_NETNS_TOOL $VORLAN_NETNS_CONVERTER $VORLAN_NETNS_TOOL_ADDRESS $VORLAN_NETNS_CONVERTER_ADDRESS;"
       "ip -4 -o address show dev veth-tool | grep -o '10.250.0.1/24';"
       "ip route show default;"
       "ip netns exec $VORLAN_NETNS_CONVERTER ip route show default;"
       "exit 7"});
  EXPECT_EQ(result.exitCode, 7) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out << result.err;
  std::istringstream names(lines[0]);
  std::string tool, converter, toolAddress, converterAddress;
  names >> tool >> converter >> toolAddress >> converterAddress;
  EXPECT_EQ(toolAddress, "10.250.0.1");
  EXPECT_EQ(converterAddress, "10.250.0.2");
  EXPECT_EQ(lines[1], "10.250.0.1/24");
  EXPECT_EQ(lines[2].rfind("default dev veth-tool", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("default dev veth-conv", 0), 0u) << lines[3];
  EXPECT_FALSE(NamespaceExists(tool));
  EXPECT_FALSE(NamespaceExists(converter));
}

TEST_F(NetnsScriptTest, TheConverterSideOnRequest) {
  const ProgramResult result = Netns({"--side", "converter", "ip", "-4", "-o", "address", "show", "dev", "veth-conv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("10.250.0.2/24"), std::string::npos) << result.out;
}

TEST_F(NetnsScriptTest, BadUsage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--"}, {"--side", "middle", "true"}, {"--side"}, {"--unknown", "true"}}) {
    const ProgramResult result = Netns(args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("usage: scripts/netns"), std::string::npos) << result.err;
  }
}

// Interrupted while the command and a process it left on the converter side still run:
// both are stopped and both namespaces go.
TEST_F(NetnsScriptTest, AnInterruptLeavesNothingBehind) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const std::string script = discovery_testing::NetnsScript();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    execl(script.c_str(), script.c_str(), "--", "sh", "-c",
          "ip netns exec $VORLAN_NETNS_CONVERTER sleep 60 & echo $VORLAN_NETNS_TOOL $VORLAN_NETNS_CONVERTER $!;"
          "exec sleep 60",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  for (char c; line.find('\n') == std::string::npos;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 10000) != 1 || read(out[0], &c, 1) != 1) break;
    line += c;
  }
  close(out[0]);
  std::istringstream words(line);
  std::string tool, converter;
  pid_t leftBehind = 0;
  words >> tool >> converter >> leftBehind;
  ASSERT_TRUE(NamespaceExists(tool) && NamespaceExists(converter)) << line;
  ASSERT_GT(leftBehind, 0);

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_FALSE(NamespaceExists(tool));
  EXPECT_FALSE(NamespaceExists(converter));
  EXPECT_FALSE(Runs(leftBehind)) << "pid " << leftBehind << " still runs";
}

}  // namespace
