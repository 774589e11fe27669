// The road of one text with real parts: onec-host loads the registered driver, which reads
// settings.ini beside itself, and the texts land on display-sim on a pseudo-terminal and
// behind a loopback port.
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::BinDir;
using testing_support::DisplaySimProcess;
using testing_support::LoggedFrame;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

class OnecHostToDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("VORLANCD_REGISTRY")) oldRegistry = old;
    setenv("VORLANCD_REGISTRY", dir.File("classes.reg").c_str(), 1);
    std::filesystem::copy_file(BinDir() + "/VorlanCDComServer.so", module);
    ProgramResult r = Host({"register", module});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  void TearDown() override {
    oldRegistry ? setenv("VORLANCD_REGISTRY", oldRegistry->c_str(), 1) : unsetenv("VORLANCD_REGISTRY");
  }
  ProgramResult Host(const std::vector<std::string>& args) { return RunProgram(BinDir() + "/onec-host", args); }

  TempDir dir;
  std::string module = dir.File("VorlanCDComServer.so");
  std::optional<std::string> oldRegistry;
};

TEST_F(OnecHostToDisplay, TextsReachBothDisplays) {
  DisplaySimProcess serial({"--pty", dir.File("display5"), "--baud", "4800"}, dir.Path());
  TempDir tcpDir;  // a log of its own
  DisplaySimProcess network({"--tcp", "0"}, tcpDir.Path());
  ASSERT_TRUE(serial.Started());
  ASSERT_TRUE(network.Started());
  testing_support::WriteFile(dir.File("settings.ini"),
                             "[VORLANCD0]\r\nfNum=5\r\nfType=0\r\nfIsComPort=1\r\nfComBaudRate=4800\r\n"
                             "fComPortName=" + dir.File("display5") + "\r\n"
                             "[VORLANCD1]\r\nfNum=6\r\nfType=0\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\n"
                             "fTCPPort=" + std::to_string(network.Port()) + "\r\n");

  ProgramResult r = Host({"send", "5", "Товар тест\r\n1х2.34\r\n567.89"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  r = Host({"--english", "send", "6", "ВРЕМЯ: 12:34:56\rДАТА: 15.12.2026"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  r = Host({"send", "7", "nobody"});
  EXPECT_EQ(r.out, "8\n");

  std::vector<LoggedFrame> frames = serial.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "     Товар тест     ");
  EXPECT_EQ(frames[0].row2, "1х2.34        567.89");
  EXPECT_EQ(frames[0].note, "");
  frames = network.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "  ВРЕМЯ: 12:34:56   ");
  EXPECT_EQ(frames[0].row2, "  ДАТА: 15.12.2026  ");
}

// As displayctl send: "\n" written in the text ends a line and "\\" is a backslash, and the
// exit status is 0 only for the answer 0 (8 for 8, 1 for any other).
TEST_F(OnecHostToDisplay, WrittenLineBreaksEndLinesAndTheExitStatusFollowsTheAnswer) {
  DisplaySimProcess serial({"--pty", dir.File("display5"), "--baud", "4800"}, dir.Path());  // no fComBaudRate
  ASSERT_TRUE(serial.Started());
  testing_support::WriteFile(dir.File("settings.ini"),
                             "[VORLANCD0]\r\nfNum=5\r\nfComPortName=" + dir.File("display5") +
                                 "\r\n[VORLANCD1]\r\nfNum=9\r\nfComPortName=" + dir.File("no-such-device") + "\r\n");
  const struct {
    std::vector<std::string> args;
    std::string answer;
    int exitCode;
    std::string row1, row2;  // of the frame it sends
  } cases[] = {
      {{"send", "5", "Товар тест\\n1х2.34\\n567.89"}, "0", 0, "     Товар тест     ", "1х2.34        567.89"},
      {{"--english", "send", "5", "a\\\\nb"}, "0", 0, "        a\\nb        ", "                    "},
      {{"send", "7", "x"}, "8", 8, "", ""},
      {{"send", "9", "x"}, "1", 1, "", ""},
  };
  size_t frames = 0;
  for (const auto& c : cases) {
    const ProgramResult r = Host(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[c.args.size() - 2] << ": " << r.err;
    EXPECT_EQ(r.out, c.answer + "\n") << c.args[c.args.size() - 2];
    if (c.row1.empty()) continue;
    const std::vector<LoggedFrame> logged = serial.WaitForFrames(++frames);
    ASSERT_EQ(logged.size(), frames);
    EXPECT_EQ(logged.back().row1, c.row1);
    EXPECT_EQ(logged.back().row2, c.row2);
  }
}

}  // namespace
