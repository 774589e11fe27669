// Why a display did not open or a settings file could not be read, as the Windows build
// says it under Wine (32- and 64-bit): the system's own text for the Windows error behind
// it, never a text of ours. The prefix is a Russian Windows, as a shop's till is, so the
// system speaks Russian.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/loopback_listener.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::WindowsArch;

namespace {

class WindowsFailureReasons : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    const std::string reasons = bin + "/../tests/display-failure-reasons.exe";
    ASSERT_TRUE(fs::exists(reasons)) << reasons;
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    fs::copy_file(reasons, app_ + "/display-failure-reasons.exe", fs::copy_options::overwrite_existing);
    for (const char* file : {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll"})
      fs::copy_file(bin + "/" + file, app_ + "/" + file, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
  }

  // The program's output without the carriage returns of the Windows console's line ends.
  std::string Run(const std::string& command) {
    std::string out;
    prefix_->Run(command, out);
    std::erase(out, '\r');
    return out;
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
  std::string app_;
};

}  // namespace

TEST_P(WindowsFailureReasons, AMissingComPortAndARefusedConnectionSayWhy) {
  // No COM port of that number exists in the prefix.
  std::error_code ec;
  fs::remove(prefix_->Path() + "/dosdevices/com9", ec);
  const std::string refused = std::to_string(testing_support::RefusedPort());
  const struct {
    std::string arguments, reason;
  } cases[] = {
      {"COM9 4800 0", "Файл не найден."},                         // ERROR_FILE_NOT_FOUND
      {"127.0.0.1 " + refused + " 1", "Соединение отвергнуто."},  // WSAECONNREFUSED
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("'C:\\vorlancd\\display-failure-reasons.exe' " + c.arguments),
              "add 1 " + c.reason + "\nsend 1 " + c.reason + "\n")
        << c.arguments;
  }
}

// The console under its names is no serial line: it opens, but has no device control block,
// so the system's own check refuses it before a byte is written, with the system's text.
TEST_P(WindowsFailureReasons, TheConsoleIsNoSerialLine) {
  for (const char* name : {"CON", "CONIN$", "CONOUT$", "\\\\.\\CON"}) {
    EXPECT_EQ(Run(std::string("'C:\\vorlancd\\display-failure-reasons.exe' '") + name + "' 4800 0"),
              "add 1 Неверный дескриптор.\nsend 1 Неверный дескриптор.\n")  // ERROR_INVALID_HANDLE
        << name;
  }
}

// A settings file that cannot be read: the reason is the system's for that path (it was
// once the C library's text for whatever errno held), or ours where the path names no file.
TEST_P(WindowsFailureReasons, ASettingsFileThatCannotBeReadSaysWhy) {
  fs::create_directories(app_ + "/folder");
  const struct {
    std::string path, reason;
  } cases[] = {
      {"C:\\vorlancd\\folder", "Not a regular file"},
      {"C:\\vorlancd\\bad|name.ini", "Неверное имя."},  // ERROR_INVALID_NAME
      {"C:\\vorlancd\\none.ini", "Файл не найден."},       // ERROR_FILE_NOT_FOUND
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run("'C:\\vorlancd\\displayctl.exe' list '--settings=" + c.path + "'"),
              "displayctl: " + c.path + ": " + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsFailureReasons, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
