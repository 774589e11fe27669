// Each module that scripts/old-glibc-build makes, loaded on Debian 11 (a glibc older than this
// system's) by onec-host built in the same root: a text sent through it reaches a display-sim
// on a pseudo-terminal of this machine, whose /dev the root shares, as its 40 bytes.
#include <gnu/libc-version.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "tests/native/old_glibc_build.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/module_dependencies.h"
#include "tests/support/net_namespace.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;

const std::string kGoods = "Товар тест\r\n1х2.34\r\n567.89";

// How onec-host sends a text through each module, and the first frame the display shows then:
// a module 1C loads on Linux gets a row here.
struct ModuleDrive {
  std::function<std::vector<std::string>(const std::string& module, const std::string& settings)> arguments;
  std::string row1, row2;
  std::string answer;  // the host's output holds this line
};
const std::map<std::string, ModuleDrive> kModuleDrives = {
    {"libVorlanCDNative.so",
     {[](const std::string& module, const std::string& settings) {
        return std::vector<std::string>{"--native", module, "--settings", settings, "send", "5", kGoods};
      },
      "     Товар тест     ", "1х2.34        567.89", "0"}},
    // The equipment library's calls in its order, with the display of settings.ini; its sale
    // begins with the goods' name cut at 20 characters and the total centred.
    {"libVorlanCDEquipment.so",
     {[](const std::string& module, const std::string& settings) {
        return std::vector<std::string>{"--equipment", module, "--set", "ConnectionType=INI", "--set",
                                        "SettingsFile=" + settings, "--set", "LogicalNumber=5"};
      },
      "Молоко ультрапастери", "    Итого: 89,90    ", "ПодключитьОборудование(...): true | 1"}},
};

class OldGlibcModuleLoading : public OldGlibcBuildTest {
 protected:
  void SetUp() override {
    OldGlibcBuildTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "chroot and the root's mounts need root";
  }

  static ProgramResult Script(const std::vector<std::string>& args) {
    return testing_support::RunProgram(VORLAN_SOURCE_DIR "/scripts/old-glibc-build", args);
  }

  // Runs a command inside the root, where the build has its own path.
  ProgramResult InRoot(std::vector<std::string> command) const {
    command.insert(command.begin(), {"--run", dir_, "--"});
    return Script(command);
  }
};

TEST_F(OldGlibcModuleLoading, OnecHostBuiltThereSendsATextThroughEachModule) {
  const ProgramResult built = Script({"--target", "onec-host", dir_});
  ASSERT_EQ(built.exitCode, 0) << built.out << built.err;

  const ProgramResult glibc = InRoot({"getconf", "GNU_LIBC_VERSION"});
  ASSERT_EQ(glibc.exitCode, 0) << glibc.err;
  const std::string theirs = glibc.out.substr(0, glibc.out.find('\n')).substr(glibc.out.find(' ') + 1);
  EXPECT_TRUE(testing_support::GlibcVersionAfter(std::string("GLIBC_") + gnu_get_libc_version(), theirs))
      << "the root's glibc " << theirs << " is not older than this system's " << gnu_get_libc_version();

  // Inside the build, which the root sees at the same path.
  testing_support::TempDir files(dir_);
  for (const std::string& name : modules_) {
    SCOPED_TRACE(name);
    const auto drive = kModuleDrives.find(name);
    ASSERT_NE(drive, kModuleDrives.end()) << "this test does not know how onec-host drives " << name;
    const std::string dir = files.File(name);
    fs::create_directories(dir);
    testing_support::DisplaySimProcess display({"--pty", dir + "/display", "--baud", "4800"}, dir);
    ASSERT_TRUE(display.Started());
    const std::string device = fs::canonical(display.Address()).string();  // /dev/pts/N on both sides
    const std::string settings = dir + "/settings.ini";
    testing_support::WriteFile(settings, "[VORLANCD0]\r\nfNum=5\r\nfComBaudRate=4800\r\nfComPortName=" + device + "\r\n");

    std::vector<std::string> host = drive->second.arguments(Module(name), settings);
    host.insert(host.begin(), dir_ + "/bin/onec-host");
    const ProgramResult sent = InRoot(host);
    ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    EXPECT_NE(("\n" + sent.out).find("\n" + drive->second.answer + "\n"), std::string::npos) << sent.out;
    const auto frames = display.WaitForFrames(1);
    ASSERT_GE(frames.size(), 1u) << display.LogText();
    EXPECT_TRUE(frames[0].complete);
    EXPECT_EQ(frames[0].row1, drive->second.row1);
    EXPECT_EQ(frames[0].row2, drive->second.row2);
    EXPECT_EQ(frames[0].note, "");
  }
}

}  // namespace
