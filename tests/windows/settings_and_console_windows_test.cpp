// What the Windows build reads and writes as Windows itself would: settings.ini read by
// the system's profile functions gives the values our reader gives; displayctl.exe
// writes Russian text to a console as characters and to files as UTF-8, reads a password
// typed on the console and speaks the user's interface language; the programs carry the
// manifest that keeps their saves out of the virtual store and answer --version; a save goes
// over the file it read or nowhere; the zip's README lists the commands displayctl.exe has.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "admin/core/password_store.h"
#include "platform/profile.h"
#include "tests/support/language_check.h"
#include "tests/support/profile_read_cases.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"
#include "vorlan/package_version.h"

namespace fs = std::filesystem;

namespace {

using testing_support::WindowsArch;

// The source tree this build was configured from.
std::string SourceDir() {
  std::ifstream cache(testing_support::BinDir() + "/../CMakeCache.txt");
  const std::string key = "VorlanCD_SOURCE_DIR:STATIC=";
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return {};
}

// The text of terminal output without its control sequences (ESC [ ... letter, ESC ] ... BEL).
std::string WithoutControlSequences(const std::string& output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] != '\x1b') {
      text += output[i];
      continue;
    }
    if (i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && !(output[i] >= '@' && output[i] <= '~')) ++i;
    } else if (i + 1 < output.size() && output[i + 1] == ']') {
      while (i < output.size() && output[i] != '\a') ++i;
    } else {
      ++i;
    }
  }
  return text;
}

// Each test runs for both builds, in a prefix of their bitness.
class WindowsFiles : public ::testing::TestWithParam<WindowsArch> {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const std::string bin = testing_support::WindowsBinDir(GetParam());
    const std::string programs = bin + "/../tests";
    for (const std::string& file : {bin + "/displayctl.exe", bin + "/zetlc.dll", bin + "/VorlanCDComServer.dll",
                                    programs + "/profile-read.exe", programs + "/manifest-read.exe",
                                    programs + "/settings-save-race.exe"})
      ASSERT_TRUE(fs::exists(file)) << file << " of the Windows build is missing";
    prefix_ = std::make_unique<testing_support::WinePrefix>(GetParam());
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    app_ = prefix_->Path() + "/drive_c/vorlancd";
    fs::create_directories(app_);
    for (const char* file :
         {"displayctl.exe", "zetlc.dll", "VorlanCDComServer.dll", "DisplayAdmin.conf", "onec-host.exe", "DisplayAdmin.exe"})
      fs::copy_file(bin + "/" + file, app_ + "/" + file, fs::copy_options::overwrite_existing);
    for (const char* file : {"profile-read.exe", "manifest-read.exe", "settings-save-race.exe"})
      fs::copy_file(programs + "/" + file, app_ + "/" + file, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
  }

  int Wine(const std::string& command, std::string& out, const std::string& input = "") {
    return prefix_->Run(command, input, out);
  }

  std::unique_ptr<testing_support::WinePrefix> prefix_;
  std::string app_;
};

}  // namespace

TEST_P(WindowsFiles, TheSystemsProfileFunctionsReadTheTableAsWeDo) {
  const auto cases = testing_support::ProfileReadCases();
  std::string args;
  for (const auto& c : cases) {
    testing_support::WriteFile(app_ + "/" + c.name + ".ini", c.file);
    args += std::string(" 'C:\\vorlancd\\") + c.name + ".ini' '" + c.section + "' '" + c.key + "'";
  }
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\profile-read.exe'" + args, out), 0) << out;
  std::istringstream lines(out);
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "no answer for " << c.name << " in:\n" << out;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const platform::Profile ours = platform::Profile::Parse(c.file);
    const std::string expected = ours.Get(c.section, c.key).value_or("<missing>") + "|" +
                                 std::to_string(ours.GetLeadingInteger(c.section, c.key, testing_support::kProfileCaseDefault)) +
                                 "|" + (ours.HasSection(c.section) ? "1" : "0");
    EXPECT_EQ(line, expected) << c.name << " (Windows | ours)";
  }
}

TEST_P(WindowsFiles, ProgramsRunAsTheInvokingUser) {
  for (const char* program : {"displayctl.exe", "onec-host.exe", "DisplayAdmin.exe"}) {
    std::string out;
    ASSERT_EQ(Wine(std::string("'C:\\vorlancd\\manifest-read.exe' 'C:\\vorlancd\\") + program + "'", out), 0)
        << program << ": " << out;
    EXPECT_NE(out.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << program << ": " << out;
  }
  // DisplayAdmin's one manifest also asks for the common controls of version 6.
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\manifest-read.exe' 'C:\\vorlancd\\DisplayAdmin.exe'", out), 0) << out;
  EXPECT_NE(out.find("Microsoft.Windows.Common-Controls"), std::string::npos) << out;
}

TEST_P(WindowsFiles, OutputRedirectedToAFileIsUtf8) {
  testing_support::WriteFile(app_ + "/bad.hex", ":0400000001020304F2 \r\n:00000001FF\r\n");
  const std::string file = app_ + "/out.txt";
  std::string out;
  EXPECT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' firmware check 'C:\\vorlancd\\bad.hex' >'" + file + "' 2>&1", out), 1)
      << out;
  EXPECT_NE(testing_support::ReadFile(file).find("Ошибка в структуре файла прошивки."), std::string::npos)
      << testing_support::ReadFile(file);
}

TEST_P(WindowsFiles, AConsoleShowsRussianTextAndTakesACyrillicPassword) {
  // Run on a pseudo-terminal, Wine gives the program a real console. The terminal's
  // characters are UTF-8 (the prefix's locale); the console's code page is another.
  testing_support::PseudoTerminal terminal;
  const std::string command = prefix_->Environment() +
                              " wine 'C:\\vorlancd\\displayctl.exe' password set --settings 'C:\\vorlancd\\settings.ini'";
  const pid_t pid = testing_support::StartProgramOnTerminal("/bin/sh", {"-c", command}, terminal.SlavePath());
  // Wine draws the console with terminal control sequences (a blank may become a cursor
  // move); the text between them is what the user reads.
  std::string raw, seen;
  const auto waitFor = [&](const std::string& text) {
    for (int i = 0; i < 300 && seen.find(text) == std::string::npos; ++i) {
      raw += terminal.Drain(100);
      seen = WithoutControlSequences(raw);
    }
    return seen.find(text) != std::string::npos;
  };
  ASSERT_TRUE(waitFor("Введите пароль:")) << "the prompt as characters: " << raw;
  terminal.Write("Пароль-Юникод\r");
  ASSERT_TRUE(waitFor("Подтверждение:")) << raw;
  terminal.Write("Пароль-Юникод\r");
  ASSERT_TRUE(waitFor("Пароль установлен!")) << raw;
  EXPECT_EQ(testing_support::FinishProgram(pid), 0) << raw;
  EXPECT_EQ(seen.find("Пароль-Юникод"), std::string::npos) << "the password was echoed: " << seen;

  // Stored as the hash of its UTF-8 bytes: the tool on any system accepts it.
  const platform::Profile settings = platform::Profile::Parse(testing_support::ReadFile(app_ + "/settings.ini"));
  const admin::StoredPassword stored = admin::ReadStoredPassword(settings);
  ASSERT_EQ(stored.kind, admin::PasswordKind::Hash) << settings.Bytes();
  EXPECT_TRUE(admin::PasswordMatches(stored, "Пароль-Юникод"));
}

TEST_P(WindowsFiles, ASaveOverAnExistingSettingsFileKeepsEverythingElse) {
  const std::string before = "; the till\r\n[VORLANCD0]\r\nfNum=5\r\n[GLOBALP]\r\nActivSeen=1\r\nPN1=\r\n";
  testing_support::WriteFile(app_ + "/settings.ini", before);
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' password set --settings 'C:\\vorlancd\\settings.ini'", out,
                 "abc\nabc\n"),
            0)
      << out;
  const std::string after = testing_support::ReadFile(app_ + "/settings.ini");
  EXPECT_EQ(after.rfind("; the till\r\n[VORLANCD0]\r\nfNum=5\r\n[GLOBALP]\r\nActivSeen=1\r\nPN1=$pbkdf2-sha256$", 0), 0u)
      << after;
  for (const auto& entry : fs::directory_iterator(app_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

// A save goes over the file that was read (ReplaceFileW) or nowhere: another program's file
// put in its place before the save or while the new content is written, or the file
// removed, makes the save refuse, naming the file, and leaves the other program's file.
TEST_P(WindowsFiles, ASaveGoesOverTheFileItReadOrNowhere) {
  testing_support::WriteFile(app_ + "/settings.ini", "[A]\r\nx=1\r\n");
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\settings-save-race.exe' 'C:\\vorlancd\\settings.ini'", out), 0) << out;
  std::erase(out, '\r');
  const std::string refused =
      " no longer the file that was read: another program replaced or removed it meanwhile; nothing was saved|";
  EXPECT_EQ(out, "unchanged saved|unchanged\nsaved-again saved|saved-again\nreplaced-before" + refused +
                     "theirs\nreplaced-while-writing" + refused + "theirs\nremoved" + refused + "<missing>\n");
  EXPECT_FALSE(fs::exists(app_ + "/settings.ini")) << "the removed file came back";
  for (const auto& entry : fs::directory_iterator(app_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

TEST_P(WindowsFiles, TheZipsReadmeListsTheCommandsDisplayctlHas) {
  std::string out;
  ASSERT_EQ(Wine("'C:\\vorlancd\\displayctl.exe' --help", out), 0) << out;
  std::set<std::string> has;
  std::istringstream help(out);
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("  displayctl ", 0) != 0) continue;
    std::istringstream words(line.substr(13));
    std::string word;
    words >> word;
    has.insert(word);
  }
  ASSERT_FALSE(has.empty()) << out;

  const std::string readme = testing_support::ReadFile(SourceDir() + "/docs/windows-package-readme.txt");
  const std::string heading = "displayctl.exe commands";
  const auto start = readme.find(heading);
  ASSERT_NE(start, std::string::npos) << "the README has no list of the commands";
  std::set<std::string> listed;
  std::istringstream list(readme.substr(readme.find('\n', start) + 1));
  for (std::string line; std::getline(list, line) && !line.empty();) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    listed.insert(word);
  }
  EXPECT_EQ(listed, has);
}

// Under a Russian interface language (the prefix's locale) displayctl.exe's own messages
// come from the Russian catalogue built into it, under an English one they stay English;
// the system's reason follows the same language. Its help fits 80 columns either way.
TEST_P(WindowsFiles, DisplayctlSpeaksTheInterfaceLanguageAndEveryProgramItsVersion) {
  std::error_code ec;
  fs::remove(prefix_->Path() + "/dosdevices/com9", ec);  // a display on a COM port the prefix lacks
  testing_support::WriteFile(app_ + "/settings.ini", "[VORLANCD0]\r\nfNum=3\r\nfComPortName=COM9\r\n");
  // The output under the interface language of `locale`, without the carriage returns.
  const auto output = [&](const std::string& locale, const std::string& command, int& exitCode) {
    std::string out;
    exitCode = testing_support::Shell(prefix_->Environment() + " LC_MESSAGES=" + locale + " wine " + command, out);
    std::erase(out, '\r');
    return out;
  };
  const struct {
    std::string locale, failure, usage, console;
  } cases[] = {
      {"ru_RU.UTF-8", "1: порт или соединение не открылись, или отправка не удалась: Файл не найден.\n", "вызов:\n",
       "в консоль Windows"},
      {"en_US.UTF-8", "1: the port or connection could not be opened, or sending failed: File not found.\n", "usage:\n",
       "in a Windows console"},
  };
  for (const auto& c : cases) {
    int exitCode = -1;
    EXPECT_EQ(output(c.locale, "'C:\\vorlancd\\displayctl.exe' send 3 x", exitCode), c.failure) << c.locale;
    EXPECT_EQ(exitCode, 1) << c.locale;
    const std::string help = output(c.locale, "'C:\\vorlancd\\displayctl.exe' --help", exitCode);
    EXPECT_EQ(exitCode, 0) << c.locale;
    EXPECT_EQ(help.rfind(c.usage, 0), 0u) << c.locale << ":\n" << help;
    EXPECT_NE(help.find(c.console), std::string::npos) << c.locale << ":\n" << help;
    EXPECT_EQ(testing_support::LinesWiderThan(help, 80), std::vector<std::string>{}) << c.locale;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(testing_support::EnglishWordsAmidRussian(line), std::vector<std::string>{}) << line;
  }
  for (const std::string program : {"displayctl", "onec-host"}) {
    int exitCode = -1;
    EXPECT_EQ(output("ru_RU.UTF-8", "'C:\\vorlancd\\" + program + ".exe' --version", exitCode),
              program + " (VorlanCD) " + vorlan::kPackageVersion + "\n");
    EXPECT_EQ(exitCode, 0) << program;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsFiles, ::testing::Values(WindowsArch::X86, WindowsArch::X64),
                         testing_support::ArchParamName);
