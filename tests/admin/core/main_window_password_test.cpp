// "Защитить настройки паролем" in the main window model: the new password asked twice and
// stored at once, mismatches and cancels that store nothing, the empty password, a failed
// write, and legacy values at start-up.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <functional>

#include "admin/core/password_store.h"
#include "tests/admin/core/main_window_model_fixture.h"
#include "tests/support/legacy_password.h"

using namespace model_testing;
using Kind = ShownBox::Kind;

namespace {

const char kDisplay[] = "; the till by the door\r\n[VORLANCD0]\r\nfNum=1\r\nfComPortName=/dev/vorlan-missing\r\n";

class PasswordModelTest : public MainWindowModelTest {
 protected:
  std::string StoredPn1() const {
    return platform::Profile::Parse(ReadSettings()).Get("GLOBALP", "PN1").value_or("<missing>");
  }
  // A new model over the same file, with the answers already given: whether it opened.
  bool NextStartOpens() {
    auto& m = Shown();
    return !m.EndRequested();
  }
};

TEST_F(PasswordModelTest, ANewPasswordIsStoredAtOnceAndAskedAtTheNextStart) {
  WriteSettings(kDisplay);
  auto& m = Shown();
  m.AddDisplay();  // an edit not yet saved
  ASSERT_TRUE(m.Unsaved());
  password_.Enter("Секрет 1");
  password_.Enter("Секрет 1");
  m.ProtectSettingsWithPassword();

  EXPECT_EQ(password_.asked, (std::vector<std::string>{"Введите пароль", "Подтверждение"}));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Пароль установлен!");
  EXPECT_EQ(boxes_.shown[0].kind, Kind::Information);
  // Only PN1 was added: the unsaved record and the flag are left as they were.
  const std::string settings = ReadSettings();
  EXPECT_EQ(settings.rfind(kDisplay, 0), 0u) << settings;
  EXPECT_EQ(settings.find("VORLANCD1"), std::string::npos);
  EXPECT_TRUE(m.Unsaved());
  const std::string pn1 = StoredPn1();
  EXPECT_EQ(pn1.rfind("$pbkdf2-sha256$100000$", 0), 0u) << pn1;
  const admin::StoredPassword stored = admin::ParseStoredPassword(pn1);
  EXPECT_TRUE(admin::PasswordMatches(stored, "Секрет 1"));
  EXPECT_FALSE(admin::PasswordMatches(stored, "секрет 1"));
  EXPECT_EQ(password_.prompt, "Введите пароль");

  // The next start asks for it.
  password_.asked.clear();
  password_.Enter("Секрет");
  password_.Enter("Секрет 1");
  EXPECT_TRUE(NextStartOpens());
  EXPECT_EQ(password_.asked.size(), 2u);
}

TEST_F(PasswordModelTest, MismatchesAndCancelsStoreNothing) {
  platform::Profile settings = platform::Profile::Parse(kDisplay);
  ASSERT_TRUE(admin::SetPassword(settings, "старый"));
  using Script = std::function<void(ScriptedPasswordDialog&)>;
  const struct {
    const char* name;
    Script answers;
    std::vector<std::string> prompts;
    const char* box;  // the error box, if any
  } cases[] = {
      {"cancel at the first prompt", [](ScriptedPasswordDialog& p) { p.Cancel(); }, {"Введите пароль"}, nullptr},
      {"cancel at the confirmation",
       [](ScriptedPasswordDialog& p) {
         p.Enter("новый");
         p.Cancel();
       },
       {"Введите пароль", "Подтверждение"}, nullptr},
      {"one letter in another case",
       [](ScriptedPasswordDialog& p) {
         p.Enter("Новый пароль");
         p.Enter("новый пароль");
       },
       {"Введите пароль", "Подтверждение"}, "Пароли не совпадают!"},
      {"a blank more",
       [](ScriptedPasswordDialog& p) {
         p.Enter("новый");
         p.Enter("новый ");
       },
       {"Введите пароль", "Подтверждение"}, "Пароли не совпадают!"},
  };
  for (const auto& c : cases) {
    WriteSettings(settings.Bytes());
    password_.Enter("старый");  // the start-up check
    auto& m = Shown();
    password_.asked.clear();
    boxes_.shown.clear();
    c.answers(password_);
    m.ProtectSettingsWithPassword();
    EXPECT_TRUE(password_.entries.empty()) << c.name;
    EXPECT_EQ(password_.asked, c.prompts) << c.name;
    if (c.box) {
      ASSERT_EQ(boxes_.shown.size(), 1u) << c.name;
      EXPECT_EQ(boxes_.shown[0].text, c.box) << c.name;
      EXPECT_EQ(boxes_.shown[0].kind, Kind::Error) << c.name;
    } else {
      EXPECT_TRUE(boxes_.shown.empty()) << c.name;
    }
    EXPECT_EQ(ReadSettings(), settings.Bytes()) << c.name;
    EXPECT_EQ(password_.prompt, "Введите пароль") << c.name;
  }
}

TEST_F(PasswordModelTest, EmptyEntriesRemoveThePassword) {
  platform::Profile settings = platform::Profile::Parse(kDisplay);
  ASSERT_TRUE(admin::SetPassword(settings, "старый"));
  WriteSettings(settings.Bytes());
  password_.Enter("старый");
  auto& m = Shown();
  password_.Enter("");
  password_.Enter("");
  m.ProtectSettingsWithPassword();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Пароль установлен!");
  EXPECT_EQ(StoredPn1(), "");
  // No question at the next start.
  password_.asked.clear();
  EXPECT_TRUE(NextStartOpens());
  EXPECT_TRUE(password_.asked.empty());
}

TEST_F(PasswordModelTest, AFailedWriteNamesTheFileAndIsNotCalledASuccess) {
  const std::string path = driver_.Directory() + "/no-such-directory/settings.ini";
  auto& m = Shown(path);
  password_.Enter("новый");
  password_.Enter("новый");
  m.ProtectSettingsWithPassword();
  ASSERT_EQ(boxes_.shown.size(), 1u) << "an error box and no success box";
  EXPECT_EQ(boxes_.shown[0].kind, Kind::Error);
  EXPECT_EQ(boxes_.shown[0].text.rfind("Ошибка записи в файл \"" + path + "\": ", 0), 0u) << boxes_.shown[0].text;
  EXPECT_EQ(password_.prompt, "Введите пароль");
}

// The record the earlier versions of the tool wrote: header, key, scrambled UTF-16LE, checksum.
std::string LegacyValue(const std::u16string& password, const std::string& key) {
  return testing_support::LegacyPasswordValue(password, key);
}

TEST_F(PasswordModelTest, LegacyValuesAreStillAskedAndAReplacedOneIsAHash) {
  const std::string legacy = LegacyValue(u"Пароль", "\x21\x42\x63");
  WriteSettings(std::string(kDisplay) + "[GLOBALP]\r\nPN1=" + legacy + "\r\n");
  password_.Enter("пароль");
  password_.Enter("Пароль");
  auto& m = Shown();
  EXPECT_FALSE(m.EndRequested());
  EXPECT_TRUE(password_.entries.empty());
  // Entered right once, the legacy value is kept in the hash form from then on.
  const std::string rewritten = StoredPn1();
  EXPECT_EQ(rewritten.rfind("$pbkdf2-sha256$", 0), 0u) << rewritten;
  EXPECT_TRUE(admin::PasswordMatches(admin::ParseStoredPassword(rewritten), "Пароль"));
  EXPECT_EQ(ReadSettings().rfind(kDisplay, 0), 0u) << "the rest of the file stays";

  // Setting a password over it writes the hash form.
  password_.Enter("Пароль");
  password_.Enter("Пароль");
  m.ProtectSettingsWithPassword();
  EXPECT_EQ(StoredPn1().rfind("$pbkdf2-sha256$", 0), 0u);

  // A legacy value with one character changed fails its checksum: no password at all.
  std::string damaged = legacy;
  damaged[4] = damaged[4] == 'A' ? 'B' : 'A';
  WriteSettings(std::string(kDisplay) + "[GLOBALP]\r\nPN1=" + damaged + "\r\n");
  password_.asked.clear();
  EXPECT_TRUE(NextStartOpens());
  EXPECT_TRUE(password_.asked.empty());
}

TEST_F(PasswordModelTest, AFailedRewriteOfALegacyValueKeepsItAndOpensTheWindow) {
  const std::string before = std::string(kDisplay) + "[GLOBALP]\r\nPN1=" + LegacyValue(u"Пароль", "\x21\x42\x63") + "\r\n";
  WriteSettings(before);
  password_.Enter("Пароль");
  // No file may grow beyond 0 bytes: the rewrite cannot write its new file.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  auto& m = Shown();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(m.EndRequested());
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_TRUE(boxes_.shown.empty()) << "the start says nothing about it";
}

}  // namespace
