// VorlanCDNative.dll as 1C on Windows loads it, played by onec-host.exe under Wine: the
// component unpacked into a directory of its own (C:\vorlancd\native), the installed COM
// driver registered in C:\vorlancd with the technician's settings.ini beside it, and a
// Windows serial port COM5 that is display-sim's pseudo-terminal. The slot walk is
// run for both Windows builds, each in a prefix of its own bitness.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/driver/native_component/native_members.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"
#include "tests/support/wine_prefix.h"
#include "tests/windows/pe_file.h"

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::LinesWithoutCr;
using testing_support::WinePrefix;

namespace {

const char* const kFiles[] = {"VorlanCDNative.dll", "VorlanCDComServer.dll", "onec-host.exe"};
const std::string kGoods = "Товар тест\r\n1х2.34\r\n567.89";

class WindowsNative : public ::testing::TestWithParam<testing_support::WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    for (const char* file : kFiles)
      ASSERT_TRUE(fs::exists(bin + "/" + file)) << file << " of the Windows build is missing in " << bin;
    prefix_ = std::make_unique<WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_ + "/native");
    for (const char* file : kFiles) fs::copy_file(bin + "/" + file, app_ + "/" + file);
    fs::copy_file(bin + "/VorlanCDNative.dll", app_ + "/native/VorlanCDNative.dll");
    display_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("com5"), "--baud", "4800"},
                                                   dir_.Path());
    ASSERT_TRUE(display_->Started());
    prefix_->LinkComPort(5, display_->Address());
    testing_support::WriteFile(app_ + "/settings.ini",
                               "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComPortName=COM5\r\nfComBaudRate=4800\r\n");
  }
  void TearDown() override {
    // Wine lets go of the pseudo-terminal before the display closes it.
    if (prefix_) prefix_->StopServer();
  }

  int Host(const std::string& args, std::string& out) {
    return prefix_->Run("'C:\\vorlancd\\onec-host.exe' --native 'C:\\vorlancd\\native\\VorlanCDNative.dll' " + args,
                        out);
  }

  testing_support::TempDir dir_;
  std::unique_ptr<WinePrefix> prefix_;
  std::string app_;
  std::unique_ptr<DisplaySimProcess> display_;
};

TEST_P(WindowsNative, ExportsWhatThePlatformLooksForAndNeedsOnlySystemDlls) {
  EXPECT_EQ(windows_testing::ExportedNames(app_ + "/VorlanCDNative.dll"),
            (std::set<std::string>{"DestroyObject", "GetAttachType", "GetClassNames", "GetClassObject",
                                   "SetPlatformCapabilities"}));
  const auto dlls = windows_testing::ImportedDlls(app_ + "/VorlanCDNative.dll");
  ASSERT_FALSE(dlls.empty());
  for (const auto& dll : dlls) EXPECT_TRUE(windows_testing::kSystemDlls.count(dll)) << "imports " << dll;
}

TEST_P(WindowsNative, EveryMethodAnswersFromItsSlot) {
  std::string out;
  ASSERT_EQ(Host("--trace members", out), 0) << out;
  const std::vector<std::string> lines = LinesWithoutCr(out);
  ASSERT_GE(lines.size(), native_testing::kMembers.size()) << out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + native_testing::kMembers.size()),
            native_testing::kMembers);
  EXPECT_EQ(lines.back(), "trace: memory manager: given 7, freed 7") << out;
}

TEST_P(WindowsNative, SendsToTheInstalledDriversDisplaysInCodePage1251) {
  std::string out;
  // The COM driver registered beside the technician's settings.ini: that file is the one read.
  ASSERT_EQ(prefix_->Run("regsvr32 /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
  ASSERT_EQ(Host("settings", out), 0) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"C:\\vorlancd\\settings.ini"});
  ASSERT_EQ(Host("send 5 '" + kGoods + "'", out), 0) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"0"});
  auto frames = display_->WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u) << display_->LogText();
  EXPECT_EQ(frames[0].row1, "     Товар тест     ");
  EXPECT_EQ(frames[0].row2, "1х2.34        567.89");
  EXPECT_EQ(frames[0].note, "");
  ASSERT_EQ(Host("--english send COM5 'ВРЕМЯ: 12:34:56'", out), 0) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"0"});
  frames = display_->WaitForFrames(2);
  ASSERT_EQ(frames.size(), 2u) << display_->LogText();
  EXPECT_EQ(frames[1].row1, "  ВРЕМЯ: 12:34:56   ");
  ASSERT_EQ(Host("send 7 x", out), 8) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"8"});
  ASSERT_EQ(Host("--english version", out), 0) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"1.0.1 (20.11.2017)"});

  // A settings.ini beside the module comes first; without any and without a registered
  // driver, the path is beside the module and nothing is found.
  testing_support::WriteFile(app_ + "/native/settings.ini", "");
  ASSERT_EQ(Host("send 5 x", out), 8) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"8"});
  fs::remove(app_ + "/native/settings.ini");
  ASSERT_EQ(prefix_->Run("regsvr32 /u /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
  ASSERT_EQ(Host("settings", out), 0) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"C:\\vorlancd\\native\\settings.ini"});
  // Written by the script, the technician's file is read again.
  ASSERT_EQ(Host("--settings 'C:\\vorlancd\\settings.ini' send 5 again", out), 0) << out;
  EXPECT_EQ(LinesWithoutCr(out), std::vector<std::string>{"0"});
  EXPECT_EQ(display_->WaitForFrames(3).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsNative,
                         ::testing::Values(testing_support::WindowsArch::X86, testing_support::WindowsArch::X64),
                         testing_support::ArchParamName);

}  // namespace
