// onec-host, the host's stand-in, driving a private copy of the built module found
// through a private registry store.
#include <gtest/gtest.h>


#include "tests/driver/com_component/installed_component.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/text_lines.h"

namespace {

using com_testing::InstalledComponent;
using com_testing::SerialDisplay;
using testing_support::Lines;
using testing_support::ProgramResult;
using testing_support::PseudoTerminal;
using testing_support::RunProgram;

ProgramResult Host(const std::vector<std::string>& args) {
  return RunProgram(testing_support::BinDir() + "/onec-host", args);
}

class OnecHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(installed.registered, com::S_OK);
    installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  }
  PseudoTerminal pty;
  InstalledComponent installed;  // its registry store is what the host's environment names
};

TEST_F(OnecHost, SendsTheKeyAsANumberOrAsTextAndPrintsTheAnswer) {
  struct Case {
    std::vector<std::string> args;
    std::string answer;
  };
  const Case cases[] = {
      {{"send", "5", "integer"}, "0"},
      {{"send", "5.0", "real"}, "0"},
      {{"send", "+5", "signed"}, "0"},
      {{"--english", "send", "5", "english"}, "0"},
      {{"send", pty.SlavePath(), "device"}, "0"},
      {{"send", "7", "nobody"}, "8"},
      {{"send", "5.5", "nobody"}, "8"},
      {{"send", "05", "text"}, "0"},  // a number: 5
      {{"send", "5a", "text"}, "8"},
  };
  for (const Case& c : cases) {
    ProgramResult r = Host(c.args);
    EXPECT_EQ(r.exitCode, std::stoi(c.answer)) << c.args[c.args.size() - 2] << ": " << r.err;  // as the answer
    EXPECT_EQ(r.out, c.answer + "\n") << c.args[c.args.size() - 2];
    if (c.answer == "0") {
      EXPECT_NE(pty.Read(40).find(c.args.back()), std::string::npos) << c.args.back();
    } else {
      EXPECT_EQ(pty.Drain(100), "") << c.args.back();
    }
  }
}

TEST_F(OnecHost, ReadsTheVersionByEitherName) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"version"}, {"--english", "version"}}) {
    ProgramResult r = Host(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1.0.1 (20.11.2017)\n");
  }
}

TEST_F(OnecHost, TracesWhatTheComponentCallsOnTheConnection) {
  ProgramResult r = Host({"--trace", "send", "5", "traced"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> expected = {
      "0",
      "trace: Init",
      "trace: QueryInterface IErrorLog",
      "trace: QueryInterface IPropertyProfile",
      "trace: RegisterProfileAs AddIn Profile Name",
      "trace: QueryInterface IStatusLine",
      "trace: QueryInterface IAsyncEvent",
      "trace: SetEventBufferDepth 20",
      "trace: GetInfo 1000",
      "trace: RegisterExtensionAs VorlanDCComSrv",
      "trace: Done",
      "trace: Release IStatusLine",
      "trace: Release IPropertyProfile",
      "trace: Release IErrorLog",
      "trace: Release IAsyncEvent",
      "trace: final release",
  };
  EXPECT_EQ(Lines(r.out), expected);

  r = Host({"--trace", "--refuse", "IPropertyProfile", "--refuse", "IAsyncEvent", "--skip-done", "version"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> withoutDone = {
      "1.0.1 (20.11.2017)",
      "trace: Init",
      "trace: QueryInterface IErrorLog",
      "trace: QueryInterface IPropertyProfile refused",
      "trace: QueryInterface IStatusLine",
      "trace: QueryInterface IAsyncEvent refused",
      "trace: GetInfo 1000",
      "trace: RegisterExtensionAs VorlanDCComSrv",
      "trace: final release",
      "trace: Release IStatusLine",
      "trace: Release IErrorLog",
  };
  EXPECT_EQ(Lines(r.out), withoutDone);
}

TEST_F(OnecHost, RegistersAndUnregistersAModule) {
  ProgramResult r = Host({"unregister", installed.module});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Host({"version"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("AddIn.VorlanDCComSrv is not registered"), std::string::npos) << r.err;

  r = Host({"register", installed.module});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "registered " + installed.module + "\n");
  r = Host({"--progid", "AddIn.VorlanDCComSrv.1", "version"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1.0.1 (20.11.2017)\n");
}

TEST_F(OnecHost, SaysWhyWhenACallFails) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"--progid", "AddIn.Missing", "version"}, 1, "AddIn.Missing is not registered"},
      {{"register", installed.dir.File("missing.so")}, 1, "DllRegisterServer failed: 0x800401F8"},
      {{}, 2, "no command"},
      {{"send", "5"}, 2, "send takes KEY and TEXT"},
      {{"version", "extra"}, 2, "version takes nothing"},
      {{"--loud", "version"}, 2, "unknown option --loud"},
      {{"dance"}, 2, "unknown command dance"},
      {{"--progid"}, 2, "--progid needs a value"},
      {{"--refuse", "IDispatch", "version"}, 2, "the host offers no interface IDispatch"},
  };
  for (const Case& c : cases) {
    ProgramResult r = Host(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
  // A class registered to a module that is gone.
  std::filesystem::remove(installed.module);
  ProgramResult r = Host({"version"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("CoCreateInstance failed: 0x800401F8"), std::string::npos) << r.err;
}

}  // namespace
