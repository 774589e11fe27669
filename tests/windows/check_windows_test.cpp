// displayctl.exe check under Wine (32- and 64-bit): a COM port that is a display-sim and
// one that does not exist, told apart by opening them as the driver does.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::WindowsArch;

namespace {

class WindowsCheck : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    for (const char* file : {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll"})
      fs::copy_file(bin + "/" + file, app_ + "/" + file, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
  std::string app_;
  testing_support::TempDir dir_;
};

}  // namespace

TEST_P(WindowsCheck, AGoodComPortAndAMissingOne) {
  testing_support::DisplaySimProcess sim({"--pty", dir_.File("com5"), "--baud", "9600"}, dir_.Path());
  ASSERT_TRUE(sim.Started());
  prefix_->LinkComPort(5, sim.Address());
  std::error_code ec;
  fs::remove(prefix_->Path() + "/dosdevices/com9", ec);
  testing_support::WriteFile(app_ + "/settings.ini",
                             "[VORLANCD0]\r\nfNum=5\r\nfComPortName=COM5\r\nfComBaudRate=9600\r\n"
                             "[VORLANCD1]\r\nfNum=9\r\nfComPortName=\\\\.\\COM9\r\nfComBaudRate=9600\r\n");
  std::string out;
  const int exitCode = prefix_->Run("'C:\\vorlancd\\displayctl.exe' check --json", out);
  std::erase(out, '\r');
  EXPECT_EQ(exitCode, 1) << out;
  const size_t com9 = out.find("{\"section\":\"VORLANCD1\"");
  ASSERT_NE(com9, std::string::npos) << out;
  EXPECT_NE(out.substr(0, com9).find("\"device\":\"COM5\",\"speed\":9600,\"keepConnection\":false,"
                                     "\"receivesTexts\":true,\"problems\":[]"),
            std::string::npos)
      << out;
  // ERROR_FILE_NOT_FOUND in the prefix's language.
  EXPECT_NE(out.find("\"code\":\"device-missing\",\"blocksTexts\":true,\"path\":\"\\\\\\\\.\\\\COM9\","
                     "\"reason\":\"Файл не найден.\"",
                     com9),
            std::string::npos)
      << out;

  // With the missing port gone from the file, every display can receive texts.
  testing_support::WriteFile(app_ + "/settings.ini", "[VORLANCD0]\r\nfNum=5\r\nfComPortName=COM5\r\nfComBaudRate=9600\r\n");
  EXPECT_EQ(prefix_->Run("'C:\\vorlancd\\displayctl.exe' check", out), 0) << out;
}

// The driver converts with the system's ANSI code page: under a prefix that speaks another
// language than Russian, Cyrillic would not reach the display, and the check says so.
TEST_P(WindowsCheck, WarnsWhenTheSystemsCodePageIsNotTheDisplays) {
  testing_support::DisplaySimProcess sim({"--pty", dir_.File("com5"), "--baud", "9600"}, dir_.Path());
  ASSERT_TRUE(sim.Started());
  prefix_->LinkComPort(5, sim.Address());
  testing_support::WriteFile(app_ + "/settings.ini", "[VORLANCD0]\r\nfNum=5\r\nfComPortName=COM5\r\nfComBaudRate=9600\r\n");
  std::string out;
  ASSERT_EQ(prefix_->Run("'C:\\vorlancd\\displayctl.exe' check", out), 0) << out;
  EXPECT_EQ(out.find("warning:"), std::string::npos) << "code page 1251 is the display's own:\n" << out;

  const int exitCode = testing_support::Shell(
      prefix_->Environment() + " LC_CTYPE=C.UTF-8 wine 'C:\\vorlancd\\displayctl.exe' check --json", out);
  EXPECT_EQ(exitCode, 0) << out;
  // displayctl's own words may be in either language; the page is named in both.
  const size_t warning = out.find("\"codePage\":\"CP1252\",\"codePageWarning\":\"");
  ASSERT_NE(warning, std::string::npos) << out;
  EXPECT_NE(out.find("CP1252", warning + 40), std::string::npos) << out;
  EXPECT_NE(out.find("windows-1251", warning), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsCheck, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
