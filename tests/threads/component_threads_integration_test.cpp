// One object called from 8 threads at once, as a host with threads of its own calls it:
// the Native component's object, the COM component's object and the table behind the
// exports, each sending texts while its settings are read again. Every call answers as if
// it had been alone, every text arrives whole on its own display, and the host gets back
// every block and reference it lent. The sanitizer builds (ASan, TSan) run these too.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/connection_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/threads/threaded_calls.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ConnectionRecorder;
using testing_support::TempDir;
using threads_testing::CallsOutcome;

class ComponentThreads : public ::testing::Test {
 protected:
  // A private copy of a built module with settings.ini beside it.
  std::string Module(const std::string& name) {
    const std::string path = dir_.File(name);
    fs::copy_file(testing_support::BinDir() + "/" + name, path);
    testing_support::WriteFile(dir_.File("settings.ini"), Settings(false));
    return path;
  }
  std::string Settings(bool sixFirst) {
    return threads_testing::SettingsWith(display5_.Port(), display6_.Port(), sixFirst);
  }
  void ExpectEveryTextArrivedOnce(const CallsOutcome& outcome) {
    EXPECT_EQ(outcome.problems, std::vector<std::string>{});
    // 8 threads, 40 rounds, two of every six calls to each display.
    EXPECT_GE(outcome.sent.size(), 200u);
    EXPECT_EQ(threads_testing::CheckReceived(outcome.sent, display5_.Stop(), display6_.Stop()),
              std::vector<std::string>{});
  }

  ConnectionRecorder display5_, display6_;
  TempDir dir_;
  threads_testing::ThreadedCalls calls_;
};

TEST_F(ComponentThreads, NativeObjectSendsWhileItsSettingsFileIsSetAndRead) {
  const std::string module = Module("libVorlanCDNative.so");
  const std::string other = dir_.File("other.ini");
  testing_support::WriteFile(other, Settings(true));
  ExpectEveryTextArrivedOnce(threads_testing::CallNative(module, {dir_.File("settings.ini"), other}, calls_));
}

TEST_F(ComponentThreads, ComObjectSendsWhileItIsInitialisedAgain) {
  ExpectEveryTextArrivedOnce(threads_testing::CallCom(Module("VorlanCDComServer.so"), calls_));
}

TEST_F(ComponentThreads, ExportsSendWhileTheTableIsReloadedAndAddedTo) {
  ExpectEveryTextArrivedOnce(threads_testing::CallExports(Module("VorlanCDComServer.so"), display5_.Port(), calls_));
}

}  // namespace
