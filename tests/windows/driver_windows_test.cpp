// The Windows driver as shops load it, built for 32-bit Windows (run in a 32-bit prefix)
// and for 64-bit Windows (in a 64-bit prefix): registered by regsvr32, created by the COM
// runtime through its ProgID, and driving displays through a Windows serial port (a
// dosdevices link to display-sim's pseudo-terminal) and Windows Sockets, in code page 1251.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/ending_converter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"
#include "tests/windows/pe_file.h"

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::WindowsArch;
using testing_support::WinePrefix;
using windows_testing::ExportedNames;
using windows_testing::ImportedDlls;

namespace {

const char* const kProgramFiles[] = {"VorlanCDComServer.dll", "zetlc.dll", "onec-host.exe", "displayctl.exe"};

class WindowsDriver : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    for (const char* file : kProgramFiles)
      ASSERT_TRUE(fs::exists(bin + "/" + file)) << file << " of the Windows build is missing in " << bin;
    prefix_ = std::make_unique<WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    // The programs live in C:\vorlancd of the prefix, as a shop would install them.
    appDir_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(appDir_);
    for (const char* file : kProgramFiles)
      fs::copy_file(bin + "/" + file, appDir_ + "/" + file, fs::copy_options::overwrite_existing);
  }

  void TearDown() override {
    // Wine must let go of the pseudo-terminals before the displays close them.
    if (prefix_) prefix_->StopServer();
  }

  int Wine(const std::string& command, std::string& output) { return prefix_->Run(command, output); }

  // The registry view of the build under test: a 64-bit Windows keeps one for each bitness.
  std::string View() const { return GetParam() == WindowsArch::X64 ? " /reg:64" : ""; }

  std::unique_ptr<WinePrefix> prefix_;
  std::string appDir_;
};

// Two virtual displays: 5 on the Windows port COM5, 6 over TCP on loopback.
class WindowsDisplays : public WindowsDriver {
 protected:
  void SetUp() override {
    WindowsDriver::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(dir_.File("serial"));
    fs::create_directories(dir_.File("tcp"));
    serial_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("com5"), "--baud", "4800"},
                                                   dir_.File("serial"));
    tcp_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--tcp", "0"}, dir_.File("tcp"));
    ASSERT_TRUE(serial_->Started() && tcp_->Started());
    prefix_->LinkComPort(5, serial_->Address());
    testing_support::WriteFile(appDir_ + "/settings.ini",
                               "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComPortName=COM5\r\nfComBaudRate=4800\r\n"
                               "[VORLANCD1]\r\nfNum=6\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" +
                                   std::to_string(tcp_->Port()) + "\r\n");
  }
  void TearDown() override {
    WindowsDriver::TearDown();
    serial_.reset();
    tcp_.reset();
  }

  void ExpectRows(DisplaySimProcess& display, const std::string& row1, const std::string& row2) {
    auto frames = display.WaitForFrames(1);
    ASSERT_EQ(frames.size(), 1u) << display.LogText();
    EXPECT_EQ(frames[0].row1, row1);
    EXPECT_EQ(frames[0].row2, row2);
    EXPECT_TRUE(frames[0].note.empty()) << frames[0].note << " (speed or framing differ)";
  }

  testing_support::TempDir dir_;
  std::unique_ptr<DisplaySimProcess> serial_, tcp_;
};

const std::string kGoods = "Товар тест\r\n1х2.34\r\n567.89";
const std::string kTime = "ВРЕМЯ: 12:34:56\rДАТА: 15.12.2026";

}  // namespace

TEST_P(WindowsDriver, NeedsNothingButSystemDlls) {
  std::set<std::string> allowed = windows_testing::kSystemDlls;
  allowed.insert("ZETLC.DLL");  // our own link library, installed beside the programs
  for (const char* file : kProgramFiles) {
    auto dlls = ImportedDlls(appDir_ + "/" + file);
    ASSERT_FALSE(dlls.empty()) << file;
    for (const auto& dll : dlls) EXPECT_TRUE(allowed.count(dll)) << file << " imports " << dll;
  }
}

TEST_P(WindowsDriver, ExportsTheirEntryPointsUndecorated) {
  const struct {
    const char* module;
    std::set<std::string> names;
  } cases[] = {
      {"VorlanCDComServer.dll",
       {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer",
        "GetFailureReasonScalesDLL", "GetVersionScalesDLL", "HoldPortsBetweenCalls", "aso1", "gw1", "vr1"}},
      {"zetlc.dll", {"cr1", "dl1", "ocp1", "olp1", "r1", "s1", "sbr1", "spa1"}},
  };
  for (const auto& c : cases) {
    // A module of the other bitness could not be loaded by the host at all.
    EXPECT_EQ(windows_testing::Is64Bit(appDir_ + "/" + c.module), GetParam() == WindowsArch::X64) << c.module;
    EXPECT_EQ(ExportedNames(appDir_ + "/" + c.module), c.names) << c.module;
  }
}

TEST_P(WindowsDriver, RegistersWithRegsvr32AndUnregistersAgain) {
  std::string out;
  ASSERT_EQ(Wine("regsvr32 /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
  const std::string clsid = "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}";
  Wine("reg query 'HKCR\\AddIn.VorlanDCComSrv\\CLSID'" + View(), out);
  EXPECT_NE(out.find(clsid), std::string::npos) << out;
  Wine("reg query 'HKCR\\AddIn.VorlanDCComSrv.1\\CLSID'" + View(), out);
  EXPECT_NE(out.find(clsid), std::string::npos) << out;
  Wine("reg query 'HKCR\\CLSID\\" + clsid + "' /s" + View(), out);
  for (const char* expected : {"VorlanDCComSrv Class", "AddIn.VorlanDCComSrv.1", "ThreadingModel", "both",
                               "C:\\vorlancd\\VorlanCDComServer.dll"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << " missing in\n" << out;
  if (GetParam() == WindowsArch::X64) {
    EXPECT_NE(Wine("reg query 'HKCR\\CLSID\\" + clsid + "' /reg:32", out), 0)
        << "a 32-bit host cannot load the 64-bit module, so its view stays empty:\n" << out;
  }
  const std::string typeLibrary = "HKCR\\TypeLib\\{24F94C52-5222-4375-8095-3C2DE25DB422}\\1.0";
  Wine("reg query '" + typeLibrary + "'" + View(), out);
  EXPECT_NE(out.find("AddIn 1.0 Type Library"), std::string::npos) << out;
  // The library is recorded under the system kind of its own bitness.
  Wine("reg query '" + typeLibrary + "\\0\\" + (GetParam() == WindowsArch::X64 ? "win64" : "win32") + "'" + View(),
       out);
  EXPECT_NE(out.find("C:\\vorlancd\\VorlanCDComServer.dll"), std::string::npos) << out;

  ASSERT_EQ(Wine("regsvr32 /u /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
  EXPECT_NE(Wine("reg query 'HKCR\\CLSID\\" + clsid + "'" + View(), out), 0) << "the class key stays:\n" << out;
  EXPECT_NE(Wine("reg query 'HKCR\\AddIn.VorlanDCComSrv'" + View(), out), 0) << out;
  EXPECT_EQ(Wine("reg query '" + typeLibrary + "'" + View(), out), 0) << "the type library stays registered";
  ASSERT_EQ(Wine("regsvr32 /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
}

TEST_P(WindowsDisplays, TheHostsComponentSendsToASerialPortAndOverTcp) {
  std::string out;
  ASSERT_EQ(Wine("regsvr32 /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\onec-host.exe' send 5 '" + kGoods + "'", out), 0) << out;
  EXPECT_EQ(out.substr(0, 1), "0") << out;
  ExpectRows(*serial_, "     Товар тест     ", "1х2.34        567.89");
  ASSERT_EQ(Wine("'C:\\vorlancd\\onec-host.exe' send 6 '" + kTime + "'", out), 0) << out;
  ExpectRows(*tcp_, "  ВРЕМЯ: 12:34:56   ", "  ДАТА: 15.12.2026  ");
  ASSERT_EQ(Wine("'C:\\vorlancd\\onec-host.exe' version", out), 0) << out;
  EXPECT_NE(out.find("1.0.1 (20.11.2017)"), std::string::npos) << out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\onec-host.exe' send 7 x", out), 8) << out;
  EXPECT_EQ(out.substr(0, 1), "8") << "no display 7:\n" << out;
}

TEST_P(WindowsDisplays, DisplayctlSendsThroughTheDriverBesideIt) {
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' send 5 '" + kGoods + "'", out), 0) << out;
  ExpectRows(*serial_, "     Товар тест     ", "1х2.34        567.89");
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' send 6 '" + kTime + "'", out), 0) << out;
  ExpectRows(*tcp_, "  ВРЕМЯ: 12:34:56   ", "  ДАТА: 15.12.2026  ");
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' list", out), 0) << out;
  EXPECT_NE(out.find("COM5"), std::string::npos) << out;
}

// The driver starts the socket library itself on its first socket, not when it is loaded:
// loaded and freed ten times in one process, it sends over TCP each time, and once more
// after something else in the process stopped the library.
TEST_P(WindowsDriver, LoadedAndFreedTenTimesItSendsOverTcpEachTime) {
  const std::string program = testing_support::WindowsBinDir(GetParam()) + "/../tests/driver-load-cycles.exe";
  ASSERT_TRUE(fs::exists(program)) << program;
  fs::copy_file(program, appDir_ + "/driver-load-cycles.exe", fs::copy_options::overwrite_existing);
  testing_support::TempDir dir;
  DisplaySimProcess display({"--tcp", "0"}, dir.Path());
  ASSERT_TRUE(display.Started());
  std::string out;
  EXPECT_EQ(Wine("'C:\\vorlancd\\driver-load-cycles.exe' 'C:\\vorlancd\\VorlanCDComServer.dll' " +
                     std::to_string(display.Port()) + " 10",
                 out),
            0)
      << out;
  for (int round = 1; round <= 11; ++round)
    EXPECT_NE(out.find(std::to_string(round) + " 0 0 unloaded"), std::string::npos) << "round " << round << ":\n" << out;
  const auto frames = display.WaitForFrames(11);
  ASSERT_EQ(frames.size(), 11u) << display.LogText();
  for (int round = 1; round <= 11; ++round) {
    const std::string text = "round " + std::to_string(round);
    const size_t left = (20 - text.size()) / 2;
    EXPECT_EQ(frames[round - 1].row1, std::string(left, ' ') + text + std::string(20 - left - text.size(), ' '));
  }
}

// A display that keeps its connection, in one process: the converter closes it, resets it,
// then forgets it without a word, and every text still arrives; the kept connection probes
// a quiet converter after 5 s (the system's own timer on Wine's socket says so).
TEST_P(WindowsDriver, AKeptConnectionLosesNoTextWhenTheConverterEndsIt) {
  using testing_support::ConnectionEnd;
  if (!testing_support::CanForgetConnections()) GTEST_SKIP() << "forgetting a connection needs CAP_NET_ADMIN";
  const std::string program = testing_support::WindowsBinDir(GetParam()) + "/../tests/kept-link-texts.exe";
  ASSERT_TRUE(fs::exists(program)) << program;
  fs::copy_file(program, appDir_ + "/kept-link-texts.exe", fs::copy_options::overwrite_existing);
  fs::create_directories(appDir_ + "/go");
  testing_support::EndingConverter converter;
  std::vector<std::string> received;
  std::string timer;
  std::thread peer([&] {
    // Text N goes once the file goN exists; every file is made, whatever happens, so that
    // the program never waits in vain.
    int next = 1;
    auto go = [&] { testing_support::WriteFile(appDir_ + "/go/go" + std::to_string(next++), ""); };
    // After text N the converter waits until gw1 has answered it (the file sentN says so).
    auto text = [&] {
      received.push_back(converter.ReadText(5000));
      const std::string sent = appDir_ + "/go/sent" + std::to_string(next - 1);
      for (int i = 0; i < 500 && !fs::exists(sent); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    if (converter.Accept(10000)) {
      go();
      text();
      // By now aso1 has long set the connection up.
      const std::string port = std::to_string(converter.Port());
      testing_support::Shell("ss -tnoH state established '( dport = :" + port + " )'", timer);
      converter.End(ConnectionEnd::Close);
      go();
      if (converter.Accept(5000)) {
        text();
        converter.End(ConnectionEnd::Reset);
      }
      go();
      if (converter.Accept(5000)) {
        text();
        converter.End(ConnectionEnd::Forget);
      }
      go();  // written on the forgotten connection, answered by a reset, sent once more
      if (converter.Accept(5000)) {
        text();
        go();
        text();
      }
    }
    while (next <= 5) go();
  });
  std::string out;
  const int status = Wine("'C:\\vorlancd\\kept-link-texts.exe' 'C:\\vorlancd\\VorlanCDComServer.dll' " +
                              std::to_string(converter.Port()) + " 'C:\\vorlancd\\go' 5",
                          out);
  peer.join();
  std::erase(out, '\r');
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("add 0\n1 0\n2 0\n3 0\n4 0\n5 0\n"), std::string::npos) << out;
  std::vector<std::string> expected;
  for (int n = 1; n <= 5; ++n) expected.push_back(testing_support::OneLineFrame("text " + std::to_string(n)));
  EXPECT_EQ(received, expected);
  const size_t keepalive = timer.find("timer:(keepalive,");
  ASSERT_NE(keepalive, std::string::npos) << timer;
  EXPECT_LE(std::atof(timer.c_str() + keepalive + 17), 5.0) << "the first probe after 5 s of quiet: " << timer;
}

// A plain COM name above 9 is opened in the device namespace; the display keeps the name
// as configured, so the key "COM12" still finds it. A file named as the port is refused
// before anything is written to it.
TEST_P(WindowsDisplays, AComPortAboveNineOpensByItsPlainName) {
  prefix_->LinkComPort(12, serial_->Address());
  testing_support::WriteFile(appDir_ + "/plain.txt", "keep");
  testing_support::WriteFile(appDir_ + "/settings.ini",
                             "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=1\r\nfComPortName=com12\r\nfComBaudRate=4800\r\n"
                             "[VORLANCD1]\r\nfNum=8\r\nfIsComPort=1\r\nfComPortName=C:\\vorlancd\\plain.txt\r\n");
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' send 5 '" + kGoods + "'", out), 0) << out;
  ExpectRows(*serial_, "     Товар тест     ", "1х2.34        567.89");
  ASSERT_EQ(Wine("regsvr32 /s 'C:\\vorlancd\\VorlanCDComServer.dll'", out), 0) << out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\onec-host.exe' send com12 '" + kTime + "'", out), 0) << out;
  EXPECT_EQ(out.substr(0, 1), "0") << "the key is the name as configured:\n" << out;
  const auto frames = serial_->WaitForFrames(2);
  ASSERT_EQ(frames.size(), 2u) << serial_->LogText();
  EXPECT_EQ(frames[1].row1, "  ВРЕМЯ: 12:34:56   ");
  EXPECT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' send 8 x", out), 1) << out;
  EXPECT_EQ(testing_support::ReadFile(appDir_ + "/plain.txt"), "keep");
}

// A converter given by its name is looked up (the overlapped lookup where the system has
// it); "localhost" comes from the hosts file, so nothing leaves the machine.
TEST_P(WindowsDisplays, AConverterGivenByNameIsLookedUp) {
  testing_support::WriteFile(appDir_ + "/settings.ini", "[VORLANCD0]\r\nfNum=6\r\nfIsComPort=0\r\nfHost=localhost\r\nfTCPPort=" +
                                                            std::to_string(tcp_->Port()) + "\r\n");
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' send 6 '" + kTime + "'", out), 0) << out;
  ExpectRows(*tcp_, "  ВРЕМЯ: 12:34:56   ", "  ДАТА: 15.12.2026  ");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsDriver, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
INSTANTIATE_TEST_SUITE_P(Windows, WindowsDisplays, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
