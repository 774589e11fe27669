// displayctl.exe's firmware and password commands as a technician runs them on a Windows till,
// in the 32-bit and the 64-bit build: uploads through a Windows serial port to display-sim's
// loader and through converter-sim over TCP, the firmware reader, and the settings password
// with the system's own key derivation (CNG).
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::WindowsArch;

namespace {

// Block 1 holds 01 02 03 04, the rest is erased: a fast upload sends one block.
constexpr char kSmallHex[] = ":0400000001020304F2\r\n:00000001FF\r\n";

std::string ExpectedFlash() { return std::string("\x01\x02\x03\x04", 4) + std::string(8188, '\xFF'); }

class WindowsTools : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    for (const char* file : {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll", "DisplayAdmin.conf"})
      ASSERT_TRUE(fs::exists(bin + "/" + file)) << file << " of the Windows build is missing in " << bin;
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    for (const char* file : {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll", "DisplayAdmin.conf"})
      fs::copy_file(bin + "/" + file, app_ + "/" + file, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    // Wine lets go of the pseudo-terminals before the displays close them.
    if (prefix_) prefix_->StopServer();
  }

  int Displayctl(const std::string& args, std::string& out, const std::string& input = "") {
    return prefix_->Run("'C:\\vorlancd\\displayctl.exe' " + args, input, out);
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
  std::string app_;
  testing_support::TempDir dir_;
};

}  // namespace

// Through COM7 and through a port above 9 by its plain name (opened as \\.\COM12); a port
// that is not there is named with Windows' own reason, and nothing is sent.
TEST_P(WindowsTools, FastUploadThroughAComPortFillsTheFlash) {
  struct Case {
    int port;
    const char* name;
  } cases[] = {{7, "COM7"}, {12, "com12"}};
  for (const Case& c : cases) {
    const std::string sub = "display" + std::to_string(c.port);
    fs::create_directories(dir_.File(sub));
    auto display = std::make_unique<DisplaySimProcess>(
        std::vector<std::string>{"--pty", dir_.File(sub + "/tty"), "--baud", "9600", "--flash-dump", dir_.File(sub + "/flash.bin")},
        dir_.File(sub));
    ASSERT_TRUE(display->Started());
    prefix_->LinkComPort(c.port, display->Address());
    testing_support::WriteFile(app_ + "/small.hex", kSmallHex);

    std::string out;
    EXPECT_EQ(Displayctl("firmware upload 'C:\\vorlancd\\small.hex' --port " + std::string(c.name) + " --baud 9600 --fast", out), 0)
        << c.name << ": " << out;
    EXPECT_NE(out.find("Прошивку успешно загружено."), std::string::npos) << c.name << ": " << out;
    ASSERT_TRUE(display->WaitForLog("flash written to")) << c.name << ": " << display->LogText();
    EXPECT_EQ(testing_support::ReadFile(dir_.File(sub + "/flash.bin")), ExpectedFlash()) << c.name;
    prefix_->StopServer();
  }

  std::error_code ec;
  fs::remove(prefix_->Path() + "/dosdevices/com9", ec);
  std::string out;
  EXPECT_EQ(Displayctl("firmware upload 'C:\\vorlancd\\small.hex' --port COM9 --fast", out), 1) << out;
  // The port and the system's words; displayctl's own words may be in either language.
  EXPECT_NE(out.find("\\\\.\\COM9"), std::string::npos) << out;
  EXPECT_NE(out.find("(Файл не найден.)"), std::string::npos) << out;
  EXPECT_EQ(out.find("Ошибка перехода в режим программирования."), std::string::npos) << "no loader was asked:\n" << out;
}

// The link library starts the socket library itself: a program that loads only zetlc.dll
// uploads over TCP through a converter.
TEST_P(WindowsTools, FastUploadThroughAConverterOverTcpFillsTheFlash) {
  testing_support::StandInProcess converter("converter-sim", {"--port", "0", "--baud", "9600", "--log",
                                                              dir_.File("c.log"), "--flash-dump", dir_.File("c.bin")});
  ASSERT_TRUE(converter.Started());
  testing_support::WriteFile(app_ + "/small.hex", kSmallHex);

  std::string out;
  EXPECT_EQ(Displayctl("firmware upload 'C:\\vorlancd\\small.hex' --host 127.0.0.1 --tcp-port " +
                           std::to_string(converter.Port()) + " --baud 9600 --fast",
                       out),
            0)
      << out;
  EXPECT_NE(out.find("Прошивку успешно загружено."), std::string::npos) << out;
  ASSERT_TRUE(testing_support::WaitForFileText(dir_.File("c.log"), "flash written to"));
  EXPECT_EQ(testing_support::ReadFile(dir_.File("c.bin")), ExpectedFlash());
}

TEST_P(WindowsTools, FirmwareCheckAcceptsAndRefuses) {
  testing_support::WriteFile(app_ + "/good.hex", kSmallHex);
  testing_support::WriteFile(app_ + "/bad.hex", ":0400000001020304F2 \r\n:00000001FF\r\n");
  std::string out;
  EXPECT_EQ(Displayctl("firmware check 'C:\\vorlancd\\good.hex'", out), 0) << out;
  EXPECT_NE(out.find("Файл успешно загружен: "), std::string::npos) << out;
  EXPECT_EQ(Displayctl("firmware check 'C:\\vorlancd\\bad.hex'", out), 1) << out;
  EXPECT_NE(out.find("Ошибка в структуре файла прошивки."), std::string::npos) << out;
}

TEST_P(WindowsTools, PasswordSetThenCheckedWithTheSystemsKeyDerivation) {
  const std::string settings = "--settings 'C:\\vorlancd\\settings.ini'";
  std::string out;
  ASSERT_EQ(Displayctl("password set " + settings, out, "Пароль1\nПароль1\n"), 0) << out;
  const std::string file = testing_support::ReadFile(app_ + "/settings.ini");
  EXPECT_NE(file.find("PN1=$pbkdf2-sha256$100000$"), std::string::npos) << file;
  EXPECT_EQ(file.find("Пароль1"), std::string::npos) << "never stored in the clear";
  EXPECT_EQ(Displayctl("password check " + settings, out, "Пароль1\n"), 0) << out;
  EXPECT_NE(Displayctl("password check " + settings, out, "пароль1\n"), 0) << "case counts";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsTools, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
