// A section that appears twice and lines ended by a lone CR, read and edited as the Windows
// profile functions treat them.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/profile_read_cases.h"

using platform::Profile;
using testing_support::kProfileCaseDefault;
using testing_support::ProfileReadCase;

namespace {

class ProfileReadsAsWindows : public testing::TestWithParam<ProfileReadCase> {};

TEST_P(ProfileReadsAsWindows, GivesTheSameValues) {
  const ProfileReadCase& c = GetParam();
  const Profile p = Profile::Parse(c.file);
  EXPECT_EQ(p.Get(c.section, c.key), c.text);
  EXPECT_EQ(p.GetLeadingInteger(c.section, c.key, kProfileCaseDefault), c.number);
  EXPECT_EQ(p.HasSection(c.section), c.sectionHasKeys);
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileReadsAsWindows, testing::ValuesIn(testing_support::ProfileReadCases()),
                         [](const testing::TestParamInfo<ProfileReadCase>& info) { return std::string(info.param.name); });

const char kTwice[] = "; till 1\r\n[VORLANCD0]\r\nfNum=1\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=7\r\n"
                      "fComBaudRate=19200\r\n";

TEST(ProfileCopies, AWriteGoesToTheFirstCopy) {
  struct Case {
    const char* key;
    const char* value;
    const char* expected;
  } cases[] = {
      // Replaced in place in the first copy; the second copy's value stays as it was.
      {"fNum", "2",
       "; till 1\r\n[VORLANCD0]\r\nfNum=2\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=7\r\nfComBaudRate=19200\r\n"},
      // A key that only the second copy holds is added to the first, where it is read.
      {"fComBaudRate", "9600",
       "; till 1\r\n[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=7\r\n"
       "fComBaudRate=19200\r\n"},
  };
  for (const Case& c : cases) {
    Profile p = Profile::Parse(kTwice);
    p.Set("vorlancd0", c.key, c.value);
    EXPECT_EQ(p.Bytes(), c.expected) << c.key;
    EXPECT_EQ(p.Get("VORLANCD0", c.key), c.value) << c.key;
  }
}

TEST(ProfileCopies, DeletingAKeyActsOnTheFirstCopy) {
  Profile p = Profile::Parse(kTwice);
  p.DeleteKey("VORLANCD0", "fNum");
  EXPECT_EQ(p.Bytes(),
            "; till 1\r\n[VORLANCD0]\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfNum=7\r\nfComBaudRate=19200\r\n");
  EXPECT_EQ(p.Get("VORLANCD0", "fNum"), std::nullopt);
}

TEST(ProfileCopies, ErasingASectionRemovesEveryCopy) {
  Profile p = Profile::Parse(std::string(kTwice) + "[vorlancd0]\r\n; kept comment\r\nfType=0\r\n[VORLANCD1]\r\nfNum=2\r\n");
  p.EraseSection("VORLANCD0");
  EXPECT_EQ(p.Bytes(), "; till 1\r\n[GLOBALP]\r\nActivSeen=1\r\n; kept comment\r\n[VORLANCD1]\r\nfNum=2\r\n");
  EXPECT_FALSE(p.HasSection("VORLANCD0"));
}

TEST(ProfileCopies, SectionsListsEachExistingSectionOnceAsItsFirstCopySpellsIt) {
  // An empty first copy hides a later copy with keys, as HasSection says.
  const Profile p = Profile::Parse(std::string(kTwice) +
                                   "[Empty]\r\n[vorlancd0]\r\nfType=1\r\n[EMPTY]\r\nx=1\r\n[VORLANCD7]\rfNum=9\r");
  EXPECT_EQ(p.Sections(), (std::vector<std::string>{"VORLANCD0", "GLOBALP", "VORLANCD7"}));
  for (const std::string& name : p.Sections()) EXPECT_TRUE(p.HasSection(name)) << name;
  EXPECT_FALSE(p.HasSection("Empty"));
}

TEST(ProfileLineEnds, EditsKeepTheBytesOfLinesEndedByALoneCr) {
  struct Case {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
  } cases[] = {
      {"ReplaceInACrFile", "[S]\rk=1\rj=2\r", "S", "k", "5", "[S]\rk=5\rj=2\r"},
      {"AppendInACrFile", "[S]\rk=1\r", "S", "j", "2", "[S]\rk=1\rj=2\r"},
      {"NewSectionInACrFile", "[S]\rk=1\r", "T", "j", "2", "[S]\rk=1\r\r[T]\rj=2\r"},
      {"ReplaceBeforeALoneCr", "[S]\r\nk=1\rj=2\r\n", "S", "k", "5", "[S]\r\nk=5\rj=2\r\n"},
      {"ReplaceAfterALoneCr", "[S]\r\nk=1\rj=2\r\n", "S", "j", "5", "[S]\r\nk=1\rj=5\r\n"},
  };
  for (const Case& c : cases) {
    Profile p = Profile::Parse(c.file);
    p.Set(c.section, c.key, c.value);
    EXPECT_EQ(p.Bytes(), c.expected) << c.name;
    EXPECT_EQ(p.Get(c.section, c.key), c.value) << c.name;
  }
}

}  // namespace
