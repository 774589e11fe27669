// displayctl password set / check against a settings file of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "admin/core/crc32.h"
#include "admin/core/base64.h"
#include "admin/core/scramble.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

class PasswordCli : public ::testing::Test {
 protected:
  testing_support::ProgramResult Run(const std::string& subcommand, const std::string& input) {
    return RunProgram(Displayctl(), {"password", subcommand, "--settings", settings_}, input);
  }
  static std::string Displayctl() { return testing_support::BinDir() + "/displayctl"; }

  testing_support::TempDir dir_;
  std::string settings_ = dir_.File("settings.ini");
};

TEST_F(PasswordCli, SetThenCheck) {
  const std::string before = "[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=5\r\n";
  WriteFile(settings_, before);
  auto result = Run("set", "Пароль-1\nПароль-1\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Пароль установлен!\n");

  const std::string after = ReadFile(settings_);
  EXPECT_NE(after.find("PN1=$pbkdf2-sha256$100000$"), std::string::npos) << after;
  EXPECT_EQ(after.find("Пароль-1"), std::string::npos);
  EXPECT_EQ(after.find("\xCF\xE0\xF0\xEE\xEB\xFC-1"), std::string::npos);  // nor in windows-1251
  EXPECT_NE(after.find("ActivSeen=1\r\n"), std::string::npos);
  EXPECT_NE(after.find("[VORLANCD0]\r\nfNum=5\r\n"), std::string::npos);

  EXPECT_EQ(Run("check", "Пароль-1\n").exitCode, 0);
  EXPECT_EQ(Run("check", "Пароль-1\r\n").exitCode, 0);  // a line from a Windows pipe
  for (const std::string wrong : {"пароль-1\n", "Пароль-1 \n", "\n", ""}) {
    result = Run("check", wrong);
    EXPECT_EQ(result.exitCode, 1) << wrong;
    EXPECT_EQ(result.err.find("Пароль-1"), std::string::npos);
  }
}

TEST_F(PasswordCli, DifferentOrMissingEntriesChangeNothing) {
  WriteFile(settings_, "[GLOBALP]\r\nPN1=\r\n");
  for (const std::string& input : {"secret\nSecret\n"s, "secret\n"s, ""s}) {
    const auto result = Run("set", input);
    EXPECT_EQ(result.exitCode, 1) << input;
    EXPECT_EQ(ReadFile(settings_), "[GLOBALP]\r\nPN1=\r\n") << input;
  }
  EXPECT_NE(Run("set", "secret\nSecret\n").err.find("Пароли не совпадают!"), std::string::npos);
}

TEST_F(PasswordCli, EmptyEntriesRemoveThePassword) {
  ASSERT_EQ(Run("set", "x\nx\n").exitCode, 0);
  const auto result = Run("set", "\n\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFile(settings_), "[GLOBALP]\r\nPN1=\r\n");
  // With no password there is nothing to ask: the window opens, and so does the check.
  const auto check = Run("check", "");
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_NE(check.err.find("no password"), std::string::npos);
}

TEST_F(PasswordCli, ChecksALegacyValue) {
  // A record as the old tool stored it: header (version 1, key length 3), key,
  // scrambled UTF-16LE text, checksum.
  const std::string key = "\x11\x22\x33"s;
  std::string utf16;
  for (const char16_t c : std::u16string(u"Старый")) utf16 += static_cast<char>(c & 0xFF), utf16 += static_cast<char>(c >> 8);
  std::string record = "\x13"s + key + admin::XorScramble(utf16, key);
  const std::uint32_t crc = admin::Crc32Sum(record);
  for (int i = 0; i < 4; ++i) record += static_cast<char>(crc >> (8 * i) & 0xFF);
  WriteFile(settings_, "[GLOBALP]\r\nPN1=" + admin::Base64Encode(record) + "\r\n");

  EXPECT_EQ(Run("check", "Старый\n").exitCode, 0);
  EXPECT_EQ(Run("check", "старый\n").exitCode, 1);
}

TEST_F(PasswordCli, MissingSettingsFileMeansNoPasswordAndSetCreatesIt) {
  EXPECT_EQ(Run("check", "anything\n").exitCode, 0);
  ASSERT_EQ(Run("set", "abc\nabc\n").exitCode, 0);
  EXPECT_EQ(Run("check", "abc\n").exitCode, 0);
  EXPECT_EQ(Run("check", "abd\n").exitCode, 1);
}

TEST_F(PasswordCli, UnreadableSettingsFileFails) {
  std::filesystem::create_directory(settings_);
  EXPECT_EQ(Run("check", "abc\n").exitCode, 1);
  EXPECT_EQ(Run("set", "abc\nabc\n").exitCode, 1);
}

TEST_F(PasswordCli, OnATerminalTheEntryIsNotEchoed) {
  ASSERT_EQ(Run("set", "TerminalSecret\nTerminalSecret\n").exitCode, 0);
  testing_support::PseudoTerminal terminal;
  const pid_t pid =
      testing_support::StartProgramOnTerminal(Displayctl(), {"password", "check", "--settings", settings_}, terminal.SlavePath());
  // Type only once the prompt is there: echo is switched off before it is shown.
  std::string seen;
  for (int i = 0; i < 50 && seen.find("Введите пароль: ") == std::string::npos; ++i) seen += terminal.Drain(100);
  ASSERT_NE(seen.find("Введите пароль: "), std::string::npos) << seen;
  terminal.Write("TerminalSecret\n");
  EXPECT_EQ(testing_support::FinishProgram(pid), 0);
  seen += terminal.Drain(200);
  EXPECT_EQ(seen.find("TerminalSecret"), std::string::npos) << seen;
}

TEST_F(PasswordCli, BadUsage) {
  for (const std::vector<std::string>& args : std::initializer_list<std::vector<std::string>>{
           {"password"}, {"password", "bogus"}, {"password", "check", "--settings"}, {"password", "set", "extra"}}) {
    const auto result = RunProgram(Displayctl(), args);
    EXPECT_EQ(result.exitCode, 2) << args.back();
  }
}

}  // namespace
