// displayctl.exe's converter search and configuration, and its list of serial ports, as a
// technician runs them on a Windows till, in the 32-bit and the 64-bit build. The search
// broadcasts: it runs only inside the namespace pair of scripts/netns, against
// converter-sims on the other side, with the Wine prefix's server started inside the pair
// and checked before anything is sent.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/discovery/converter_sim_process.h"
#include "tests/discovery/namespace_pair.h"
#include "tests/support/net_namespace.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using discovery_testing::ConverterSimProcess;
using testing_support::WindowsArch;

namespace {

const std::string kHeader = "MAC                IP address       Mask             Speed   Framing\r\n";
const std::string kRowA = "02 00 00 00 00 0A  10.250.0.20      255.255.255.0    9600    8N1\r\n";
const std::string kRowB = "02 00 00 00 00 0B  192.168.77.5     255.255.0.0      115200  7E2\r\n";
const std::vector<std::string> kSimA = {"--mac", "02:00:00:00:00:0A", "--ip", "10.250.0.20", "--mask",
                                        "255.255.255.0", "--framing", "8N1"};
const std::vector<std::string> kSimB = {"--mac",  "02:00:00:00:00:0B", "--ip",    "192.168.77.5", "--mask",
                                        "255.255.0.0", "--baud", "115200", "--framing", "7E2"};

class WindowsConverters : public ::testing::TestWithParam<WindowsArch> {
 protected:
  // The prefix, its server started here, with displayctl.exe and its configuration in C:\vorlancd.
  bool MakePrefix() {
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    for (const char* file : {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll", "DisplayAdmin.conf"}) {
      EXPECT_TRUE(fs::exists(bin + "/" + file)) << file << " of the Windows build is missing in " << bin;
      if (!fs::exists(bin + "/" + file)) return false;
    }
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    EXPECT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    if (!prefix_->Ok()) return false;
    // The texts compared here are displayctl's English ones.
    prefix_->UseInterfaceLanguage("en_US.UTF-8");
    const std::string app = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app);
    for (const char* file : {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll", "DisplayAdmin.conf"})
      fs::copy_file(bin + "/" + file, app + "/" + file, fs::copy_options::overwrite_existing);
    return true;
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
  }

  int Displayctl(const std::string& args, std::string& out) {
    return prefix_->Run("'C:\\vorlancd\\displayctl.exe' " + args, out);
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
};

// The list the tool offers: "\\.\" and each value's data, sorted as text, COM10 before COM2.
TEST_P(WindowsConverters, SerialPortsComeFromTheSerialcommKey) {
  if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
  ASSERT_TRUE(MakePrefix());
  // The key is volatile, as on Windows: it lives as long as the prefix's server does.
  std::string out;
  const std::string key = "'HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM'";
  ASSERT_EQ(prefix_->Run("reg delete " + key + " /va /f", out), 0) << out;
  for (const auto& [name, port] : {std::pair{"\\Device\\Serial1", "COM2"}, {"\\Device\\Serial9", "COM10"},
                                   {"\\Device\\Serial4", "COM5"}}) {
    ASSERT_EQ(prefix_->Run("reg add " + key + " /v '" + name + "' /t REG_SZ /d " + port + " /f", out), 0) << out;
  }
  ASSERT_EQ(Displayctl("ports", out), 0) << out;
  EXPECT_EQ(out, "\\\\.\\COM10\r\n\\\\.\\COM2\r\n\\\\.\\COM5\r\n");

  // Without the key the list cannot be read.
  ASSERT_EQ(prefix_->Run("reg delete " + key + " /f", out), 0) << out;
  EXPECT_EQ(Displayctl("ports", out), 1) << out;
}

class WindowsConvertersInNamespaces : public WindowsConverters {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    RUN_INSIDE_NAMESPACE_PAIR();
    inside_ = true;
    ASSERT_TRUE(MakePrefix());
  }
  // Before anything is sent: the prefix's server must live in here.
  bool ServerInHere() {
    std::string error;
    const bool here = prefix_->ServerInThisNamespace(error);
    EXPECT_TRUE(here) << error;
    return here;
  }
  bool inside_ = false;
};

// The check itself: a server that serves the prefix from another namespace is refused.
TEST_P(WindowsConvertersInNamespaces, AServerInAnotherNamespaceIsRefused) {
  if (!inside_ || !ServerInHere()) return;
  prefix_->StopServer();
  std::string error;
  EXPECT_FALSE(prefix_->ServerInThisNamespace(error));
  EXPECT_EQ(error, "no wineserver serves the prefix");
  testing_support::NetNamespace elsewhere("vorlan-wine");
  ASSERT_TRUE(elsewhere.Ok());
  ASSERT_EQ(elsewhere.Run(prefix_->Environment() + " wineserver -p5"), 0);
  EXPECT_FALSE(prefix_->ServerInThisNamespace(error));
  EXPECT_NE(error.find("runs in another network namespace"), std::string::npos) << error;
  prefix_->StopServer();
}

TEST_P(WindowsConvertersInNamespaces, BothConvertersAreFoundAndOneIsSet) {
  if (!inside_ || !ServerInHere()) return;
  ConverterSimProcess a(kSimA);
  ConverterSimProcess b(kSimB);
  ASSERT_TRUE(a.Ready() && b.Ready());
  std::string out;
  ASSERT_EQ(Displayctl("discover --wait 500", out), 0) << out;
  // Rows come in the order of first answers, which the two converters race for.
  EXPECT_TRUE(out == kHeader + kRowA + kRowB || out == kHeader + kRowB + kRowA) << out;

  ASSERT_EQ(Displayctl("configure 02:00:00:00:00:0A --ip 10.250.0.70 --mask 255.255.0.0 --framing 8O1 --wait 500", out),
            0)
      << out;
  const std::string newRowA = "02 00 00 00 00 0A  10.250.0.70      255.255.0.0      9600    8O1\r\n";
  EXPECT_EQ(out, "sent to 02 00 00 00 00 0A: 10.250.0.70 mask 255.255.0.0, 9600 bit/s, 8O1\r\n" + kHeader + newRowA);
  ASSERT_EQ(Displayctl("discover --wait 500", out), 0) << out;
  EXPECT_TRUE(out == kHeader + newRowA + kRowB || out == kHeader + kRowB + newRowA) << out;
}

// No answer is no failure; a port another program holds is one, reported with the port.
TEST_P(WindowsConvertersInNamespaces, NoConverterAndAHeldPort) {
  if (!inside_ || !ServerInHere()) return;
  std::string out;
  ASSERT_EQ(Displayctl("discover --wait 300", out), 0) << out;
  EXPECT_NE(out.find("no converter answered"), std::string::npos) << out;

  const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(1500);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Displayctl("discover --wait 300", out), 1) << out;
  EXPECT_NE(out.find("UDP port 1500: "), std::string::npos) << out;
  close(holder);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsConverters, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
INSTANTIATE_TEST_SUITE_P(Windows, WindowsConvertersInNamespaces,
                         ::testing::Values(WindowsArch::X86, WindowsArch::X64), testing_support::ArchParamName);

}  // namespace
