// displayctl password set / check against a settings file of the test.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/legacy_password.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"
#include "tests/support/unusual_files.h"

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
  EXPECT_EQ(result.out, "The password was removed: the settings open without one.\n") << "not \"set\"";
  EXPECT_EQ(ReadFile(settings_), "[GLOBALP]\r\nPN1=\r\n");
  // With no password there is nothing to ask: the window opens, and so does the check.
  const auto check = Run("check", "");
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_NE(check.err.find("no password"), std::string::npos);
}

TEST_F(PasswordCli, ChecksALegacyValue) {
  const std::string legacyValue = testing_support::LegacyPasswordValue(u"Старый", "\x11\x22\x33");
  const std::string legacyFile = "[GLOBALP]\r\nPN1=" + legacyValue + "\r\n";
  WriteFile(settings_, legacyFile);
  EXPECT_EQ(Run("check", "старый\n").exitCode, 1);
  EXPECT_EQ(ReadFile(settings_), legacyFile) << "a wrong entry changes nothing";

  // A file that cannot grow: the rewrite fails, the old value stays, the check still passes.
  const auto limited = RunProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", Displayctl(),
                                              "password", "check", "--settings", settings_},
                                  "Старый\n");
  EXPECT_EQ(limited.exitCode, 0) << limited.err;
  EXPECT_NE(limited.err.find(settings_), std::string::npos) << limited.err;
  EXPECT_EQ(ReadFile(settings_), legacyFile);

  // Entered right, the legacy value is rewritten in the hash form, which then matches.
  EXPECT_EQ(Run("check", "Старый\n").exitCode, 0);
  const std::string after = ReadFile(settings_);
  EXPECT_EQ(after.rfind("[GLOBALP]\r\nPN1=$pbkdf2-sha256$100000$", 0), 0u) << after;
  EXPECT_EQ(Run("check", "Старый\n").exitCode, 0);
  EXPECT_EQ(Run("check", "старый\n").exitCode, 1);
}

TEST_F(PasswordCli, ASettingsFileThatCannotBeReadIsNamedAndNeverSavedOver) {
  testing_support::MakeFifo(settings_);
  for (const char* subcommand : {"set", "check"}) {
    // timeout ends a displayctl that waits for a writer of the FIFO.
    const auto result = RunProgram("/usr/bin/timeout", {"10", Displayctl(), "password", subcommand, "--settings",
                                                        settings_},
                                   "abc\nabc\n");
    EXPECT_EQ(result.exitCode, 1) << subcommand << ": " << result.err;
    EXPECT_NE(result.err.find(settings_ + ": Not a regular file"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_fifo(settings_)) << subcommand << " saved over the FIFO";
  }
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

TEST_F(PasswordCli, ASettingsLinkOfAnotherUserIsNotFollowed) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  // The program directory is the other user's; root's own file lies elsewhere.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  const std::string program = dir_.File("program");
  std::filesystem::create_directory(program);
  ASSERT_EQ(chown(program.c_str(), user.Uid(), user.Gid()), 0);
  const std::string rootsFile = dir_.File("root-only");
  WriteFile(rootsFile, "root:secret\n");
  ASSERT_EQ(chmod(rootsFile.c_str(), 0600), 0);
  const std::string link = program + "/settings.ini";
  std::filesystem::create_symlink(rootsFile, link);
  ASSERT_EQ(lchown(link.c_str(), user.Uid(), user.Gid()), 0);

  const auto result = RunProgram(Displayctl(), {"password", "set", "--settings", link}, "x\nx\n");
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.err.find(link), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(rootsFile), "root:secret\n");
}

// As the Debian package installs it: a link beside displayctl into a directory whose group
// may save. A user outside the group is told the file, the reason and the group to join.
TEST_F(PasswordCli, AFailedSaveNamesTheRealFileAndTheGroupThatMaySave) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  const std::string data = dir_.File("data");
  std::filesystem::create_directory(data);
  ASSERT_EQ(chmod(data.c_str(), 02775), 0);
  WriteFile(data + "/settings.ini", "[GLOBALP]\r\n");
  ASSERT_EQ(chmod((data + "/settings.ini").c_str(), 0664), 0);
  std::filesystem::create_symlink(data + "/settings.ini", settings_);

  std::string text;
  const int status = user.RunAs(
      [&](std::string& err) {
        const auto r = Run("set", "x\nx\n");
        err = r.err;
        return r.exitCode;
      },
      text);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text, "displayctl: " + data +
                      "/settings.ini: Permission denied: add the user to the group root (usermod -aG root USER, then log "
                      "in again)\n");
  EXPECT_EQ(ReadFile(settings_), "[GLOBALP]\r\n");
}

// The attack on a group-writable settings directory: a member points settings.ini at a
// file only root may read, root runs "password set", and while root types the member puts
// a file of his own (mode 0666) in its place. Root's save must neither have read the other
// file through his link nor write into his file; the same when root's own file was there
// first. Each time the save is refused naming the file, and the member's file stays his,
// as he wrote it.
TEST_F(PasswordCli, AMemberSwappingTheFileWhileRootTypesGetsNothingOfRoots) {
  testing_support::TestUser member;
  if (!member.Ok()) GTEST_SKIP() << member.Why();
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  // As the package makes /var/lib/vorlancd: root's, writable by the group of the members.
  const std::string shared = dir_.File("vorlancd");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chown(shared.c_str(), 0, member.Gid()), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  const std::string secret = dir_.File("shadow");
  const std::string secretText = "root:$6$rootshash:19700:0:99999:7:::\n";
  WriteFile(secret, secretText);
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  const std::string path = shared + "/settings.ini";
  const std::string membersText = "[GLOBALP]\r\nActivSeen=1\r\n";

  for (const bool linkFirst : {true, false}) {
    SCOPED_TRACE(linkFirst ? "the member's link first" : "root's file first");
    std::filesystem::remove(path);
    if (linkFirst) {
      ASSERT_EQ(member.RunAs([&] { return symlink(secret.c_str(), path.c_str()) == 0 ? 0 : 1; }), 0);
    } else {
      WriteFile(path, "[VORLANCD0]\r\nfNum=1\r\n");
      ASSERT_EQ(chown(path.c_str(), 0, member.Gid()), 0);
      ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    }
    testing_support::PseudoTerminal terminal;
    const pid_t pid = testing_support::StartProgramOnTerminal(
        Displayctl(), {"password", "set", "--settings", path}, terminal.SlavePath());
    // Until the prompt waits for root's typing (or displayctl has given up already).
    std::string seen;
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended && seen.find("Введите пароль: ") == std::string::npos; ++i) {
      seen += terminal.Drain(50);
      ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    ASSERT_EQ(member.PutOwnFile(path, membersText, 0666), 0);
    if (!ended) {
      terminal.Write("x\n");
      // The second prompt, then the confirmation.
      for (int i = 0; i < 100 && seen.find("Подтверждение: ") == std::string::npos; ++i) seen += terminal.Drain(50);
      terminal.Write("x\n");
      status = testing_support::FinishProgram(pid);
    } else {
      status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    seen += terminal.Drain(100);

    EXPECT_EQ(status, 1) << seen;
    EXPECT_NE(seen.find(path), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Пароль установлен!"), std::string::npos) << seen;
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, member.Uid());
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(ReadFile(path), membersText) << "root's save went into the member's file";
    EXPECT_EQ(ReadFile(secret), secretText);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1) << "a temporary file was left";
  }
}

TEST_F(PasswordCli, BadUsage) {
  for (const std::vector<std::string>& args : std::initializer_list<std::vector<std::string>>{
           {"password"}, {"password", "bogus"}, {"password", "check", "--settings"}, {"password", "set", "extra"}}) {
    const auto result = RunProgram(Displayctl(), args);
    EXPECT_EQ(result.exitCode, 2) << args.back();
  }
}

}  // namespace
