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

}  // namespace
