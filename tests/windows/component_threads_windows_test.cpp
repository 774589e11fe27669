// The harness of tests/threads built for Windows and run under Wine, for both builds, each in
// a prefix of its own bitness: one object of VorlanCDNative.dll, one of
// VorlanCDComServer.dll, and the latter's exports, each called from 8 threads at once, texts
// mixed with settings changes; the displays are loopback converters on this side.
#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/connection_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"
#include "tests/threads/threaded_calls.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ConnectionRecorder;
using testing_support::WinePrefix;

const char* const kModules[] = {"VorlanCDNative.dll", "VorlanCDComServer.dll"};

class WindowsThreads : public ::testing::TestWithParam<testing_support::WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    const std::string program = bin + "/../tests/component-threads.exe";
    ASSERT_TRUE(fs::exists(program)) << program << " of the Windows build is missing";
    prefix_ = std::make_unique<WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    for (const char* module : kModules) fs::copy_file(bin + "/" + module, app_ + "/" + module);
    fs::copy_file(program, app_ + "/component-threads.exe");
  }

  // Runs the harness on fresh displays and checks what the calls answered and what arrived.
  void CallFromThreads(const std::string& kind, const std::string& module, const std::string& arguments = "") {
    SCOPED_TRACE(kind);
    ConnectionRecorder display5, display6;
    const auto settings = [&](bool sixFirst) {
      return threads_testing::SettingsWith(display5.Port(), display6.Port(), sixFirst);
    };
    testing_support::WriteFile(app_ + "/settings.ini", settings(false));
    testing_support::WriteFile(app_ + "/other.ini", settings(true));
    const std::string args = arguments == "port" ? std::to_string(display5.Port()) : arguments;
    std::string out;
    const int status = prefix_->Run("'C:\\vorlancd\\component-threads.exe' " + kind + " 'C:\\vorlancd\\" + module +
                                        "' 8 40 " + args,
                                    out);
    std::vector<std::string> sent, other;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("sent ", 0) == 0) sent.push_back(line.substr(5));
      else if (!line.empty()) other.push_back(line);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(other, std::vector<std::string>{});
    EXPECT_GE(sent.size(), 200u);
    EXPECT_EQ(threads_testing::CheckReceived(sent, display5.Stop(), display6.Stop()), std::vector<std::string>{});
  }

  std::unique_ptr<WinePrefix> prefix_;
  std::string app_;
};

TEST_P(WindowsThreads, EachObjectTakesCallsFrom8ThreadsAtOnce) {
  CallFromThreads("native", "VorlanCDNative.dll", "'C:\\vorlancd\\settings.ini' 'C:\\vorlancd\\other.ini'");
  CallFromThreads("com", "VorlanCDComServer.dll");
  CallFromThreads("exports", "VorlanCDComServer.dll", "port");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsThreads,
                         ::testing::Values(testing_support::WindowsArch::X86, testing_support::WindowsArch::X64),
                         testing_support::ArchParamName);

}  // namespace
