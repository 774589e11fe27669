// onec-host --native, the platform's stand-in, driving a private copy of the built Native
// module with display-sim as the display: the members a script uses, the settings property,
// the order of the platform's calls, and what the host says when something is wrong.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/driver/native_component/native_members.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::Lines;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

std::string SerialDisplay(const std::string& number, const std::string& device) {
  return "[VORLANCD0]\r\nfNum=" + number + "\r\nfIsComPort=1\r\nfComBaudRate=4800\r\nfComPortName=" + device + "\r\n";
}

const std::string kGoods = "Товар тест\r\n1х2.34\r\n567.89";

class OnecHostNative : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = dir_.File("libVorlanCDNative.so");
    fs::copy_file(testing_support::BinDir() + "/libVorlanCDNative.so", module_);
    fs::create_directories(dir_.File("sim"));
    display_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("display"), "--baud", "4800"},
                                                   dir_.File("sim"));
    ASSERT_TRUE(display_->Started());
    testing_support::WriteFile(dir_.File("settings.ini"), SerialDisplay("5", display_->Address()));
  }

  ProgramResult Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--native", module_});
    return RunProgram(testing_support::BinDir() + "/onec-host", args);
  }

  void ExpectRows(size_t frames, const std::string& row1, const std::string& row2) {
    auto logged = display_->WaitForFrames(frames);
    ASSERT_EQ(logged.size(), frames) << display_->LogText();
    EXPECT_EQ(logged.back().row1, row1);
    EXPECT_EQ(logged.back().row2, row2);
    EXPECT_EQ(logged.back().note, "");
  }

  TempDir dir_;
  std::string module_;
  std::unique_ptr<DisplaySimProcess> display_;
};

TEST_F(OnecHostNative, SendsCyrillicTextsByEitherNameWithNumberOrTextKeys) {
  struct Case {
    std::vector<std::string> args;
    std::string answer;
  };
  const Case cases[] = {
      {{"send", "5", kGoods}, "0"},
      {{"--english", "send", "5", kGoods}, "0"},
      {{"send", "5.0", kGoods}, "0"},
      {{"send", display_->Address(), kGoods}, "0"},  // the serial device's name as text
      {{"send", "7", kGoods}, "8"},
      {{"send", "5a", kGoods}, "8"},
      {{"send", "5", "Товар тест\\n1х2.34\\n567.89"}, "0"},  // line breaks written as \n
  };
  size_t frames = 0;
  for (const Case& c : cases) {
    ProgramResult r = Host(c.args);
    ASSERT_EQ(r.exitCode, std::stoi(c.answer)) << c.args[c.args.size() - 2] << ": " << r.err;  // as the answer
    EXPECT_EQ(r.out, c.answer + "\n") << c.args[c.args.size() - 2];
    if (c.answer == "0") ExpectRows(++frames, "     Товар тест     ", "1х2.34        567.89");
  }
  EXPECT_EQ(display_->Frames().size(), frames) << "nothing went out for the unknown keys";
}

TEST_F(OnecHostNative, ReadsTheVersionAndTheSettingsFileByEitherName) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"version"}, {"--english", "version"}}) {
    ProgramResult r = Host(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1.0.1 (20.11.2017)\n");
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"settings"}, {"--english", "settings"}}) {
    ProgramResult r = Host(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, dir_.File("settings.ini") + "\n");
  }
}

TEST_F(OnecHostNative, TheSettingsFileWrittenByTheScriptIsTheOneUsed) {
  TempDir other;
  testing_support::WriteFile(other.File("till.ini"), SerialDisplay("9", display_->Address()));
  ProgramResult r = Host({"--settings", other.File("till.ini"), "send", "9", "ВРЕМЯ: 12:34:56\rДАТА: 15.12.2026"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  ExpectRows(1, "  ВРЕМЯ: 12:34:56   ", "  ДАТА: 15.12.2026  ");
  r = Host({"--english", "--settings", other.File("till.ini"), "settings"});
  EXPECT_EQ(r.out, other.File("till.ini") + "\n") << r.err;

  r = Host({"--settings", other.File("missing.ini"), "send", "5", "x"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("SetPropVal(ФайлНастроек) failed: " + other.File("missing.ini") + " was not taken"),
            std::string::npos)
      << r.err;
}

TEST_F(OnecHostNative, LoadsTheModuleAsThePlatformDoesAndGetsEveryBlockBack) {
  ProgramResult r = Host({"--trace", "send", "5", "traced"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> expected = {
      "0",
      "trace: GetClassNames VorlanDCComSrv",
      "trace: SetPlatformCapabilities 3: 1",
      "trace: GetAttachType 3",
      "trace: GetClassObject VorlanDCComSrv",
      "trace: Init",
      "trace: setMemManager",
      "trace: GetInfo 2000",
      "trace: RegisterExtensionAs VorlanDCComSrv",
      "trace: SetLocale ru_RU",
      "trace: FindMethod ОтправитьТекст: 0, GetNParams 2, HasRetVal true",
      "trace: Done",
      "trace: DestroyObject",
      "trace: memory manager: given 1, freed 1",
  };
  EXPECT_EQ(Lines(r.out), expected) << "and nothing called on the platform's connection";

  r = Host({"--trace", "--skip-done", "members"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), native_testing::kMembers.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + native_testing::kMembers.size()),
            native_testing::kMembers);
  EXPECT_EQ(lines.back(), "trace: memory manager: given 7, freed 7");
  EXPECT_EQ(r.out.find("trace: Done"), std::string::npos);
}

TEST_F(OnecHostNative, SaysWhyWhenSomethingIsWrong) {
  TempDir bundle;
  testing_support::WriteFile(bundle.File("MANIFEST.XML"),
                             "<bundle><component os=\"Windows\" arch=\"i386\" type=\"native\" path=\"x.dll\"/></bundle>");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"--native", dir_.File("missing.so"), "version"}, 1, dir_.File("missing.so")},
      {{"--native", testing_support::BinDir() + "/VorlanCDComServer.so", "version"}, 1,
       "does not export GetClassNames"},
      {{"--native", bundle.Path(), "version"}, 1, "names no native module for Linux x86_64"},
      {{"--native", module_, "dance"}, 2, "unknown command dance for a Native module"},
      {{"--native", module_, "send", "5"}, 2, "send takes KEY and TEXT"},
      {{"--native", module_, "members", "x"}, 2, "members takes nothing"},
      {{"--native"}, 2, "--native needs a value"},
      {{"--settings", "x.ini", "version"}, 2, "--settings is for a Native module"},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunProgram(testing_support::BinDir() + "/onec-host", c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
  }
}

}  // namespace
