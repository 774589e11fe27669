// displayctl's own messages: Russian under a Russian locale, English otherwise, every one of
// them translated; the display system's own Russian texts stay Russian under any locale.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/mo_catalogue.h"
#include "tests/support/language_check.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

// A shell command run in the source tree; its exit status and output.
ProgramResult InSources(const std::string& command) {
  return RunProgram("/bin/sh", {"-c", command}, "", VORLAN_SOURCE_DIR);
}

TEST(Catalogue, EveryTextOfDisplayctlHasARussianTranslation) {
  // The list of texts made from today's sources is the one in po/: no text was added or
  // changed without coming into the catalogue.
  ProgramResult r = InSources("scripts/translations --check");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // msgcmp counts an empty or fuzzy translation as missing.
  r = InSources("msgcmp po/ru.po po/displayctl.pot");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = InSources("msgattrib --only-fuzzy --no-obsolete po/ru.po; msgattrib --untranslated --no-obsolete po/ru.po");
  EXPECT_EQ(r.out, "") << "fuzzy or empty translations";
  // A translation takes the same values as its English text (the c-format check).
  r = InSources("msgfmt --check -o /dev/null po/ru.po");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A Russian line reads as Russian: no English word stands between two Russian ones (names
// of files, options and systems, quoted commands and CamelCase keys may).
TEST(Catalogue, NoEnglishWordStandsBetweenRussianOnes) {
  const auto catalogue = platform::messages::MoCatalogue::Parse(
      testing_support::ReadFile(testing_support::BinDir() + "/locale/ru/LC_MESSAGES/displayctl.mo"));
  ASSERT_TRUE(catalogue);
  for (const auto& [english, russian] : catalogue->Entries()) {
    std::istringstream lines(russian);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(testing_support::EnglishWordsAmidRussian(line), std::vector<std::string>{}) << english << "\n" << line;
  }
}

class Language : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ru_RU.UTF-8 of our own, in case the system has not generated it.
    locales_ = new TempDir;
    const ProgramResult r =
        RunProgram("/bin/sh", {"-c", "localedef -i ru_RU -f UTF-8 '" + locales_->File("ru_RU.UTF-8") + "'"});
    ASSERT_LE(r.exitCode, 1) << r.err;  // 1: warnings only
  }
  static void TearDownTestSuite() {
    delete locales_;
    locales_ = nullptr;
  }

  // displayctl with nothing of the environment but `env`.
  ProgramResult Displayctl(const std::vector<std::string>& env, const std::vector<std::string>& args,
                           const std::string& input = "") {
    std::vector<std::string> all{"-i", "LOCPATH=" + locales_->Path()};
    all.insert(all.end(), env.begin(), env.end());
    all.push_back(testing_support::BinDir() + "/displayctl");
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/env", all, input);
  }

  static TempDir* locales_;
  TempDir dir;
};

TempDir* Language::locales_ = nullptr;

TEST_F(Language, RussianUnderARussianLocaleEnglishOtherwise) {
  WriteFile(dir.File("settings.ini"), "[VORLANCD0]\nfNum=3\nfComPortName=" + dir.File("no-such-tty") + "\n");
  const std::string english = "1: the port or connection could not be opened, or sending failed: No such file or directory\n";
  // The driver's answer in our words, and the system's reason in the same language.
  const std::string russian = "1: порт или соединение не открылись, или отправка не удалась: Нет такого файла или каталога\n";
  struct Case {
    std::vector<std::string> env;
    const std::string& out;
  } cases[] = {
      {{}, english},
      {{"LANG=C"}, english},
      {{"LANG=C.UTF-8"}, english},
      {{"LANGUAGE=ru", "LC_ALL=C.UTF-8"}, russian},
      {{"LC_ALL=ru_RU.UTF-8"}, russian},
      {{"LC_MESSAGES=ru_RU.UTF-8"}, russian},
      {{"LANG=ru_RU.UTF-8"}, russian},
      {{"LANG=ru_RU.UTF-8", "LC_ALL=C"}, english},
      {{"LANG=ru_RU.UTF-8", "LC_MESSAGES=C.UTF-8"}, english},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& e : c.env) shown += e + " ";
    const ProgramResult r = Displayctl(c.env, {"send", "--settings", dir.File("settings.ini"), "3", "x"});
    EXPECT_EQ(r.exitCode, 1) << shown;
    EXPECT_EQ(r.out, c.out) << shown;
  }
}

TEST_F(Language, RussianTablesStayAligned) {
  WriteFile(dir.File("settings.ini"),
            "[VORLANCD0]\nfNum=12345678\nfComPortName=/dev/ttyS0\nfLeaveConnect=1\n"
            "[VORLANCD1]\nfNum=2\nfIsComPort=0\nfHost=10.0.0.9\n");
  const ProgramResult r = Displayctl({"LANG=ru_RU.UTF-8"}, {"list", "--settings", dir.File("settings.ini")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "ИНДЕКС НОМЕР    МОДЕЛЬ ДЕРЖАТЬ ПОДКЛЮЧЕНИЕ\n"
            "0      12345678 0      да      serial /dev/ttyS0 4800\n"
            "1      2        0      нет     tcp 10.0.0.9:20108\n");
}

// Values of the file with control characters in them (an escape sequence that sets the
// window title, BEL, NUL, DEL, CSI as a C1 control) reach the terminal as escapes, in either
// language, from list and from check; the rest of the text, Cyrillic included, as it is.
TEST_F(Language, ControlCharactersOfTheFileReachTheTerminalAsEscapes) {
  using namespace std::string_literals;
  // In ISO 8859-5 the bytes 80 to 9F are the C1 controls, and BA D0 E1 E1 D0 is "Касса".
  WriteFile(dir.File("settings.ini"), "[VORLANCD0]\nfNum=1\nfIsComPort=0\nfHost=\x1b]0;owned\x07\xba\xd0\xe1\xe1\xd0\x7f\\x\x9b"
                                      "2J\0.\n"
                                      "[VORLANCD1]\nfNum=2\nfComPortName=/nonexistent/tty\x1b[2J\n"
                                      "[VORLANCD2]\nfComBaudRate=9600\n"  // no fNum: the driver's list ends here
                                      "[VORLANCD3]\nfNum=\x1b[31m3\n"s);
  const std::string host = "\\x1b]0;owned\\x07Касса\\x7f\\x5cx\\x9b2J\\x00.";
  for (const std::string language : {"LANG=C.UTF-8", "LANG=ru_RU.UTF-8"}) {
    for (const std::string command : {"list", "check"}) {
      SCOPED_TRACE(language + " " + command);
      const ProgramResult r =
          Displayctl({language, "VORLANCD_CODEPAGE=ISO-8859-5"}, {command, "--settings", dir.File("settings.ini")});
      const std::string text = r.out + r.err;
      for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        ASSERT_FALSE((c < 0x20 && c != '\n') || c == 0x7F || c1) << "a control character at " << i << " of " << text;
      }
      EXPECT_NE(r.out.find("tcp " + host + ":20108"), std::string::npos) << r.out;
      if (command == "check") {
        EXPECT_NE(r.out.find("/nonexistent/tty\\x1b[2J"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("VORLANCD3  \\x1b[31m3"), std::string::npos) << r.out;
      }
    }
  }
}

TEST_F(Language, TheSystemsOwnRussianTextsStayRussianEverywhere) {
  // The password dialog's texts are the system's: the same under either locale.
  for (const std::vector<std::string>& env : {std::vector<std::string>{}, {"LANG=ru_RU.UTF-8"}}) {
    WriteFile(dir.File("settings.ini"), "");
    const ProgramResult r = Displayctl(env, {"password", "set", "--settings", dir.File("settings.ini")}, "a\nb\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "displayctl: Пароли не совпадают!\n") << (env.empty() ? "" : env[0]);
  }
}

}  // namespace
