#include "platform/profile.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

using platform::Profile;
using platform::ProfileFile;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const char kSample[] =
    "; displays of the till\r\n"
    "[GLOBALP]\r\n"
    "ActivSeen=1\r\n"
    "\r\n"
    "[VorLanCD0]\r\n"
    "  fNum =  5  \r\n"
    "fHost=\"192.168.0.7\"\r\n"
    "fComPortName='COM2'\r\n"
    "odd=\"mixed'\r\n"
    "lonely=\"\r\n"
    "emptyquoted=\"\"\r\n"
    "empty=\r\n"
    "junk line without equals\r\n"
    ";fType=3\r\n"
    "=nameless\r\n"
    "a=b=c\r\n"
    "fType=1\r\n"
    "fType=2\r\n"
    "[broken\r\n"
    "after=broken\r\n"
    "\r\n"
    "[VORLANCD1]\r\n"
    "; only a comment\r\n"
    "[VORLANCD2]\r\n"
    "junk\r\n"
    "[vorlancd0]\r\n"
    "second=part\r\n"
    "[TAIL]\r\n"
    "last=no line end";

}  // namespace

TEST(ProfileRead, FollowsTheWindowsRules) {
  const Profile p = Profile::Parse(kSample);
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"GLOBALP", "ActivSeen", "1"},
      {"globalp", "ACTIVSEEN", "1"},         // names ignore case
      {"VORLANCD0", "fNum", "5"},            // blanks around key and value go
      {"VORLANCD0", "fHost", "192.168.0.7"},  // a matching pair of quotes goes
      {"VORLANCD0", "fComPortName", "COM2"},
      {"VORLANCD0", "odd", "\"mixed'"},  // quotes that do not pair stay
      {"VORLANCD0", "lonely", "\""},
      {"VORLANCD0", "emptyquoted", ""},
      {"VORLANCD0", "empty", ""},              // present but empty is not missing
      {"VORLANCD0", ";fType", std::nullopt},   // a comment is no key
      {"VORLANCD0", "a", "b=c"},               // the first "=" splits
      {"VORLANCD0", "fType", "1"},             // the first of repeated keys counts
      {"VORLANCD0", "after", "broken"},        // "[broken" is no header
      {"VORLANCD0", "second", std::nullopt},   // a repeated header is not read: the first copy counts
      {"TAIL", "last", "no line end"},
      {"VORLANCD0", "missing", std::nullopt},
      {"VORLANCD0", "", std::nullopt},
      {"VORLANCD1", "fNum", std::nullopt},
      {"NOSUCH", "fNum", std::nullopt},
      {"", "fNum", std::nullopt},  // text before the first header belongs to no section
  };
  for (const auto& c : cases) EXPECT_EQ(p.Get(c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(p.GetString("VORLANCD0", "missing", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(Profile::Parse("\xEF\xBB\xBF[VORLANCD0]\r\nfNum=1\r\n").Get("VORLANCD0", "fNum"), "1")
      << "a byte order mark does not hide the first section";
  EXPECT_EQ(p.GetString("VORLANCD0", "empty", "127.0.0.1"), "");
}

TEST(ProfileRead, ASectionExistsWhenItHoldsAKey) {
  const Profile p = Profile::Parse(kSample);
  EXPECT_TRUE(p.HasSection("GLOBALP"));
  EXPECT_TRUE(p.HasSection("vorlancd0"));
  EXPECT_FALSE(p.HasSection("VORLANCD1")) << "a comment is no key";
  EXPECT_FALSE(p.HasSection("VORLANCD2")) << "a line without = is no key";
  EXPECT_FALSE(p.HasSection("VORLANCD3"));
  EXPECT_FALSE(Profile().HasSection("GLOBALP"));
}

TEST(ProfileRead, LeadingIntegerTakesSignAndLeadingDigits) {
  struct Case {
    const char* line;  // nullptr: no key at all
    int32_t expected;
  } cases[] = {
      {"v=+678abc", 678}, {"v=xyz", 0},         {"v=-5", -5},       {"v=  12  ", 12},
      {"v=-", 0},         {"v=0x10", 0},        {"v=\"42\"", 42},   {"v=-12345", -12345},
      {"v=4294967295", -1} /* digits wrap at 32 bits */,            {"v=2147483648", INT32_MIN},
      {"v=", -7} /* empty: the default */,      {"v=  ", -7},       {"v=''", -7},
      {nullptr, -7},
  };
  for (const auto& c : cases) {
    const Profile p = Profile::Parse(std::string("[s]\n") + (c.line ? c.line : "other=1") + "\n");
    EXPECT_EQ(p.GetLeadingInteger("s", "v", -7), c.expected) << (c.line ? c.line : "(missing)");
  }
}

TEST(ProfileRead, WholeIntegerNeedsTheWholeValueToBeANumber) {
  struct Case {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"42", 42},          {"-42", -42},        {"+7", 7},
      {"0x1F", 31},        {"0X1f", 31},        {"$ff", 255},
      {"-$10", -16},       {"$FFFFFFFF", -1},   {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", -7},  {"-2147483649", -7}, {"$100000000", -7},
      {"12abc", -7},       {"abc", -7},         {"", -7},
      {"0x", -7},          {"$", -7},           {"-", -7},
      {"1 2", -7},         {"0x1g", -7},        {"4.5", -7},
  };
  for (const auto& c : cases) {
    const Profile p = Profile::Parse(std::string("[s]\nv=") + c.value + "\n");
    EXPECT_EQ(p.GetWholeInteger("s", "v", -7), c.expected) << '"' << c.value << '"';
  }
  EXPECT_EQ(Profile::Parse("[s]\n").GetWholeInteger("s", "v", -7), -7);
}

TEST(ProfileWrite, ReplacesInPlaceAndKeepsEverythingElse) {
  Profile p = Profile::Parse(
      "; head\r\n[GLOBALP]\r\nActivSeen = 0 \r\nSONTOP=1\r\n\r\n[VORLANCD0]\r\nfHost=\"10.0.0.1\"\r\n; tail");
  p.Set("globalp", "activseen", "1");
  p.Set("VORLANCD0", "FHOST", "127.0.0.1");
  EXPECT_EQ(p.Bytes(),
            "; head\r\n[GLOBALP]\r\nActivSeen = 1\r\nSONTOP=1\r\n\r\n[VORLANCD0]\r\nfHost=127.0.0.1\r\n; tail");
  EXPECT_EQ(p.Get("GLOBALP", "ActivSeen"), "1");
}

TEST(ProfileWrite, AppendsKeysAndSections) {
  struct Case {
    const char* before;
    const char* section;
    const char* after;
  } cases[] = {
      // After the section's last key, not after the blank line or the next section's comment.
      {"[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n", "A",
       "[A]\r\nx=1\r\nk=v\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
      // A header without keys gets the key right below it.
      {"[A]\n\n[B]\ny=2\n", "a", "[A]\nk=v\n\n[B]\ny=2\n"},
      // The last line had no line ending.
      {"[A]\nx=1", "A", "[A]\nx=1\nk=v\n"},
      // A new section goes at the end, one blank line apart, in the file's line endings.
      {"[A]\nx=1\n", "C", "[A]\nx=1\n\n[C]\nk=v\n"},
      {"[A]\r\nx=1", "C", "[A]\r\nx=1\r\n\r\n[C]\r\nk=v\r\n"},
      {"[A]\nx=1\n\n", "C", "[A]\nx=1\n\n[C]\nk=v\n"},
      {"", "C", "[C]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    Profile p = Profile::Parse(c.before);
    p.Set(c.section, "k", "v");
    EXPECT_EQ(p.Bytes(), c.after) << c.before;
    EXPECT_EQ(p.Get(c.section, "K"), "v");
  }
}

TEST(ProfileWrite, RefusesWhatCouldNotBeReadBack) {
  const std::string original = "[A]\nx=1\n";
  Profile p = Profile::Parse(original);
  for (auto [section, key] : std::initializer_list<std::pair<const char*, const char*>>{
           {"", "k"}, {"A", ""}, {"A]x", "k"}, {"A\nB", "k"}, {"A", "k=1"}, {"A", "k\n"}, {"A", "[k"}, {"A", ";k"}}) {
    p.Set(section, key, "v");
    EXPECT_EQ(p.Bytes(), original) << section << "/" << key;
  }
  // A value cannot smuggle in lines of its own.
  p.Set("A", "x", "2\n[GLOBALP]\nPN1=forged");
  EXPECT_EQ(p.Bytes(), "[A]\nx=2\n");
  EXPECT_FALSE(p.HasSection("GLOBALP"));
  p.Set("A", "y", std::string_view("3\0tail\r\nz=4", 11));
  EXPECT_EQ(p.Get("A", "y"), "3");
  EXPECT_EQ(p.Get("A", "z"), std::nullopt);
}

TEST(ProfileWrite, DeleteKeyRemovesJustThoseLines) {
  Profile p = Profile::Parse("[A]\r\n; keep\r\nx=1\r\ny=2\r\n[B]\r\nx=3\r\n[a]\r\nX=4\r\n");
  p.DeleteKey("a", "x");
  // The first copy of a section is the one that is read, and the one that is changed.
  EXPECT_EQ(p.Bytes(), "[A]\r\n; keep\r\ny=2\r\n[B]\r\nx=3\r\n[a]\r\nX=4\r\n");
  EXPECT_EQ(p.Get("A", "x"), std::nullopt) << "the later copy is not read";
  p.DeleteKey("A", "y");
  EXPECT_FALSE(p.HasSection("A"));
  p.DeleteKey("A", "nothing");
  EXPECT_EQ(p.Bytes(), "[A]\r\n; keep\r\n[B]\r\nx=3\r\n[a]\r\nX=4\r\n");
}

TEST(ProfileWrite, EraseSectionRemovesItWithAllItsKeys) {
  Profile p = Profile::Parse(
      "[VORLANCD0]\nfNum=1\n\n[VORLANCD1]\nfNum=2\njunk\n; note\n\n[GLOBALP]\nPN1=x\n[vorlancd1]\nfType=0\n");
  p.EraseSection("VORLANCD1");
  EXPECT_EQ(p.Bytes(), "[VORLANCD0]\nfNum=1\n\n; note\n[GLOBALP]\nPN1=x\n");
  EXPECT_FALSE(p.HasSection("VORLANCD1"));
  EXPECT_EQ(p.Get("VORLANCD1", "fType"), std::nullopt);
  p.EraseSection("NOSUCH");
  EXPECT_EQ(p.Bytes(), "[VORLANCD0]\nfNum=1\n\n; note\n[GLOBALP]\nPN1=x\n");
}

TEST(ProfileWrite, SavingThreeDisplaysOverFiveLeavesThreeAndNoBlankLinePileUp) {
  Profile p;
  p.Set("GLOBALP", "PN1", "secret");
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5; ++i) p.Set("VORLANCD" + std::to_string(i), "fNum", std::to_string(i + 1));
    for (int i = 3; i <= 100; ++i) p.EraseSection("VORLANCD" + std::to_string(i));
  }
  EXPECT_EQ(p.Bytes(),
            "[GLOBALP]\r\nPN1=secret\r\n\r\n[VORLANCD0]\r\nfNum=1\r\n\r\n[VORLANCD1]\r\nfNum=2\r\n\r\n"
            "[VORLANCD2]\r\nfNum=3\r\n\r\n");
}

TEST(ProfileFileTest, MissingFileReadsEmptyAndIsCreatedOnSave) {
  TempDir dir;
  ProfileFile file(dir.File("settings.ini"));
  std::string error;
  ASSERT_TRUE(file.Reload(error)) << error;
  EXPECT_EQ(file.Content().Bytes(), "");
  file.Content().Set("VORLANCD0", "fNum", "1");
  file.Content().Set("VORLANCD0", "fType", "0");
  EXPECT_FALSE(std::filesystem::exists(file.Path())) << "changes wait for Save";
  ASSERT_TRUE(file.Save(error)) << error;
  EXPECT_EQ(ReadFile(file.Path()), "[VORLANCD0]\r\nfNum=1\r\nfType=0\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";

  ProfileFile again(file.Path());
  ASSERT_TRUE(again.Reload(error));
  EXPECT_EQ(again.Content().GetLeadingInteger("vorlancd0", "FNUM", -1), 1);
}

// A settings file holding "[A] x=1", already read.
class ExistingProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(path, "[A]\nx=1\n");
    ASSERT_TRUE(file.Reload(error));
  }
  TempDir dir;
  const std::string path = dir.File("settings.ini");
  ProfileFile file{path};
  std::string error;
};

TEST_F(ExistingProfileFile, UnreadableFileIsReportedAndKeepsTheContent) {
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(file.Reload(error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(file.Content().Get("A", "x"), "1");
}

TEST_F(ExistingProfileFile, FailedSaveLeavesTheOldFileWhole) {
  file.Content().Set("A", "big", std::string(64 * 1024, 'z'));

  // A file size limit makes the write fail even for root.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = file.Save(error);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path), "[A]\nx=1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";

  ProfileFile nowhere(dir.File("no/such/dir/settings.ini"));
  EXPECT_FALSE(nowhere.Save(error));
  EXPECT_FALSE(error.empty());
}

TEST(ProfileFileTest, SaveThroughALinkKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  const std::string target = dir.File("real/settings.ini");
  const std::string link = dir.File("settings.ini");
  WriteFile(target, "[A]\nx=1\n");
  std::filesystem::create_symlink(target, link);
  ProfileFile file(link);
  std::string error;
  ASSERT_TRUE(file.Reload(error));
  file.Content().Set("A", "x", "2");
  ASSERT_TRUE(file.Save(error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "[A]\nx=2\n");
}
