// displayctl.exe check under Wine (32- and 64-bit): a COM port that is a display-sim and
// one that does not exist, told apart by opening them as the driver does; converters that
// never answer or refuse, connected to within a reload's deadline.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/stalled_peers.h"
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

TEST_P(WindowsCheck, AGoodComPortAMissingOneAndASilentConverter) {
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

  // With the missing port gone from the file, every display can receive texts; code page 1251
  // is the display's own, so there is nothing to warn about.
  testing_support::WriteFile(app_ + "/settings.ini", "[VORLANCD0]\r\nfNum=5\r\nfComPortName=COM5\r\nfComBaudRate=9600\r\n");
  EXPECT_EQ(prefix_->Run("'C:\\vorlancd\\displayctl.exe' check", out), 0) << out;
  EXPECT_EQ(out.find("warning:"), std::string::npos) << out;

  // The driver converts with the system's ANSI code page: where Windows speaks another
  // language than Russian, Cyrillic would not reach the display, and the check says so (in
  // either language of displayctl's; the page is named in both).
  EXPECT_EQ(testing_support::Shell(
                prefix_->Environment() + " LC_CTYPE=C.UTF-8 wine 'C:\\vorlancd\\displayctl.exe' check --json", out),
            0)
      << out;
  const size_t warning = out.find("\"codePage\":\"CP1252\",\"codePageWarning\":\"");
  ASSERT_NE(warning, std::string::npos) << out;
  EXPECT_NE(out.find("CP1252", warning + 40), std::string::npos) << out;
  EXPECT_NE(out.find("windows-1251", warning), std::string::npos) << out;

  // Ten displays behind one converter that never answers: the first connect times out, the
  // others are not reached, and the check ends at the one deadline of a reload. A host with
  // an escape sequence in it is shown, not obeyed. (In the same prefix: a new one costs seconds.)
  testing_support::UnansweredConnects converter;
  ASSERT_TRUE(converter.Full());
  std::string file;
  for (int i = 0; i < 10; ++i)
    file += "[VORLANCD" + std::to_string(i) + "]\r\nfNum=" + std::to_string(i + 1) +
            "\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(converter.Port()) + "\r\n";
  file += "[VORLANCD10]\r\nfNum=11\r\nfIsComPort=0\r\nfHost=\x1b]0;owned\x07\r\nfTCPPort=0\r\n";
  // And one whose converter refuses: Windows' own code for it is told apart from a time-out.
  const uint16_t refused = testing_support::RefusedPort();
  file += "[VORLANCD11]\r\nfNum=12\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(refused) + "\r\n";
  testing_support::WriteFile(app_ + "/settings.ini", file);
  prefix_->UseInterfaceLanguage("en_US.UTF-8");  // the lines below are displayctl's English texts
  const auto start = std::chrono::steady_clock::now();
  const int connectExit = prefix_->Run("'C:\\vorlancd\\displayctl.exe' check --connect", out);
  const auto took = std::chrono::steady_clock::now() - start;
  std::erase(out, '\r');
  EXPECT_EQ(connectExit, 1) << out;
  EXPECT_LT(took, std::chrono::seconds(8)) << "ten connects in turn would take 30 s";
  const std::string where = "127.0.0.1:" + std::to_string(converter.Port());
  EXPECT_NE(out.find("- the converter at " + where + " did not answer within 3 s"), std::string::npos) << out;
  size_t notReached = 0;
  for (size_t at = 0; (at = out.find("- " + where + " not reached within the 3 s", at)) != std::string::npos; ++at) ++notReached;
  EXPECT_EQ(notReached, 9u) << out;
  EXPECT_NE(out.find("tcp \\x1b]0;owned\\x07:0"), std::string::npos) << out;
  EXPECT_NE(out.find("- the converter at 127.0.0.1:" + std::to_string(refused) + " refused the connection ("),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsCheck, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
