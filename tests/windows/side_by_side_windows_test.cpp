// A 64-bit Windows till with both drivers installed, as the Windows zip lays them out:
// C:\VorlanCD\x86 for a 32-bit 1C client and C:\VorlanCD\x64 for a 64-bit one, each with its
// own settings.ini. Each regsvr32 writes its class into the registry view of its bitness,
// the ProgID keys are shared, and each host creates the driver of its own bitness by ProgID.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ArchName;
using testing_support::DisplaySimProcess;
using testing_support::WindowsArch;

namespace {

const std::string kClassKey = "HKCR\\CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}";
const char* const kProgIds[] = {"HKCR\\AddIn.VorlanDCComSrv", "HKCR\\AddIn.VorlanDCComSrv.1"};

WindowsArch Other(WindowsArch arch) { return arch == WindowsArch::X64 ? WindowsArch::X86 : WindowsArch::X64; }

// The display number each installation's settings.ini gives the display on COM5: a host
// that reads the other folder's file answers 8 (no such display).
int DisplayNumber(WindowsArch arch) { return arch == WindowsArch::X64 ? 64 : 32; }

class SideBySide : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    for (WindowsArch arch : {WindowsArch::X86, WindowsArch::X64})
      for (const char* file : {"VorlanCDComServer.dll", "onec-host.exe"})
        ASSERT_TRUE(fs::exists(testing_support::WindowsBinDir(arch) + "/" + file))
            << file << " of the " << ArchName(arch) << " build is missing";
    prefix_ = std::make_unique<testing_support::WinePrefix>(WindowsArch::X64);
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";

    fs::create_directories(dir_.File("display"));
    display_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("com5"), "--baud", "4800"},
                                                   dir_.File("display"));
    ASSERT_TRUE(display_->Started());
    prefix_->LinkComPort(5, display_->Address());

    for (WindowsArch arch : {WindowsArch::X86, WindowsArch::X64}) {
      const std::string folder = prefix_->Path() + "/drive_c/VorlanCD/" + ArchName(arch);
      fs::create_directories(folder);
      for (const char* file : {"VorlanCDComServer.dll", "onec-host.exe"})
        fs::copy_file(testing_support::WindowsBinDir(arch) + "/" + file, folder + "/" + file);
      testing_support::WriteFile(folder + "/settings.ini", "[VORLANCD0]\r\nfNum=" + std::to_string(DisplayNumber(arch)) +
                                                               "\r\nfIsComPort=1\r\nfComPortName=COM5\r\n"
                                                               "fComBaudRate=4800\r\n");
    }
  }

  void TearDown() override {
    // Wine lets go of the pseudo-terminal before the display closes it.
    if (prefix_) prefix_->StopServer();
    display_.reset();
  }

  static std::string Folder(WindowsArch arch) { return std::string("C:\\VorlanCD\\") + ArchName(arch); }
  static std::string View(WindowsArch arch) { return arch == WindowsArch::X64 ? " /reg:64" : " /reg:32"; }

  // The regsvr32 of the module's bitness, as the package's README tells the technician.
  int Regsvr32(WindowsArch arch, const std::string& options, std::string& out) {
    const std::string program =
        arch == WindowsArch::X64 ? "C:\\windows\\system32\\regsvr32.exe" : "C:\\windows\\syswow64\\regsvr32.exe";
    return prefix_->Run("'" + program + "' " + options + " '" + Folder(arch) + "\\VorlanCDComServer.dll'", out);
  }

  int Host(WindowsArch arch, const std::string& args, std::string& out) {
    return prefix_->Run("'" + Folder(arch) + "\\onec-host.exe' " + args, out);
  }

  bool KeyExists(const std::string& key, WindowsArch view) {
    std::string out;
    return prefix_->Run("reg query '" + key + "'" + View(view), out) == 0;
  }

  void RegisterBoth() {
    std::string out;
    ASSERT_EQ(Regsvr32(WindowsArch::X64, "/s", out), 0) << out;
    ASSERT_EQ(Regsvr32(WindowsArch::X86, "/s", out), 0) << out;
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
  testing_support::TempDir dir_;
  std::unique_ptr<DisplaySimProcess> display_;
};

}  // namespace

TEST_F(SideBySide, BothRegisteredEachHostCreatesItsOwnDriverAndSendsToCom5) {
  RegisterBoth();
  std::string out;
  for (WindowsArch arch : {WindowsArch::X86, WindowsArch::X64}) {
    ASSERT_EQ(prefix_->Run("reg query '" + kClassKey + "\\InprocServer32'" + View(arch), out), 0) << out;
    EXPECT_NE(out.find(Folder(arch) + "\\VorlanCDComServer.dll"), std::string::npos)
        << "the " << ArchName(arch) << " view names its own module:\n" << out;
    for (const char* progId : kProgIds) EXPECT_TRUE(KeyExists(progId, arch)) << progId << View(arch);
  }

  // Each host finds its own driver by ProgID, which reads the settings.ini beside itself.
  ASSERT_EQ(Host(WindowsArch::X86, "send 32 'Касса x86\nВАШ ЗАКАЗ'", out), 0) << out;
  EXPECT_EQ(out.substr(0, 1), "0") << out;
  ASSERT_EQ(Host(WindowsArch::X64, "send 64 'Касса x64\nВАШ ЗАКАЗ'", out), 0) << out;
  EXPECT_EQ(out.substr(0, 1), "0") << out;
  const auto frames = display_->WaitForFrames(2);
  ASSERT_EQ(frames.size(), 2u) << display_->LogText();
  EXPECT_EQ(frames[0].row1, "     Касса x86      ");
  EXPECT_EQ(frames[1].row1, "     Касса x64      ");
  for (const auto& frame : frames) {
    EXPECT_EQ(frame.row2, "     ВАШ ЗАКАЗ      ");
    EXPECT_TRUE(frame.note.empty()) << frame.note;
  }

  ASSERT_EQ(Host(WindowsArch::X86, "send 64 x", out), 8) << out;
  EXPECT_EQ(out.substr(0, 1), "8") << "the x86 driver reads x86\\settings.ini:\n" << out;
  ASSERT_EQ(Host(WindowsArch::X64, "send 32 x", out), 8) << out;
  EXPECT_EQ(out.substr(0, 1), "8") << "the x64 driver reads x64\\settings.ini:\n" << out;
}

class SideBySideUnregistering : public SideBySide, public ::testing::WithParamInterface<WindowsArch> {};

TEST_P(SideBySideUnregistering, TheProgIdStaysWhileTheOtherBitnessHoldsTheClass) {
  const WindowsArch first = GetParam(), second = Other(first);
  RegisterBoth();
  std::string out;
  ASSERT_EQ(Regsvr32(first, "/u /s", out), 0) << out;
  EXPECT_FALSE(KeyExists(kClassKey, first)) << "the class key of " << ArchName(first) << " stays";
  EXPECT_TRUE(KeyExists(kClassKey, second)) << "the class key of " << ArchName(second) << " went with it";
  for (WindowsArch view : {WindowsArch::X86, WindowsArch::X64})
    for (const char* progId : kProgIds) EXPECT_TRUE(KeyExists(progId, view)) << progId << View(view);

  // The other bitness's hosts still create the driver by ProgID and send.
  ASSERT_EQ(Host(second, "send " + std::to_string(DisplayNumber(second)) + " 'ещё на месте'", out), 0) << out;
  EXPECT_EQ(out.substr(0, 1), "0") << out;
  auto frames = display_->WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u) << display_->LogText();
  EXPECT_EQ(frames[0].row1, "    ещё на месте    ");
  EXPECT_NE(Host(first, "version", out), 0) << "the unregistered bitness is still found:\n" << out;

  // Once neither view holds the class, the ProgID keys go too.
  ASSERT_EQ(Regsvr32(second, "/u /s", out), 0) << out;
  for (WindowsArch view : {WindowsArch::X86, WindowsArch::X64}) {
    EXPECT_FALSE(KeyExists(kClassKey, view)) << View(view);
    for (const char* progId : kProgIds) EXPECT_FALSE(KeyExists(progId, view)) << progId << View(view);
  }
  EXPECT_NE(Host(second, "version", out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Windows, SideBySideUnregistering, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
