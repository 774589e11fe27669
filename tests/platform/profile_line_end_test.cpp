// Edits of files whose last line is not ended the usual way.
#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"

using platform::Profile;

namespace {

struct Case {
  const char* name;
  const char* file;
  const char* expected;
};

class AppendAfterUnendedLastLine : public testing::TestWithParam<Case> {};

TEST_P(AppendAfterUnendedLastLine, TheNewKeyGetsALineOfItsOwn) {
  Profile p = Profile::Parse(GetParam().file);
  p.Set("GLOBALP", "SONTOP", "1");
  EXPECT_EQ(p.Bytes(), GetParam().expected);
  EXPECT_EQ(p.Get("GLOBALP", "PN1"), "abc");
  EXPECT_EQ(p.Get("GLOBALP", "SONTOP"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    LastLine, AppendAfterUnendedLastLine,
    testing::Values(Case{"LoneCr", "[GLOBALP]\r\nPN1=abc\r", "[GLOBALP]\r\nPN1=abc\rSONTOP=1\r\n"},
                    Case{"NoLineEnd", "[GLOBALP]\r\nPN1=abc", "[GLOBALP]\r\nPN1=abc\r\nSONTOP=1\r\n"},
                    Case{"LineFeed", "[GLOBALP]\nPN1=abc\n", "[GLOBALP]\nPN1=abc\nSONTOP=1\n"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(AppendAfterUnendedLastLine, AHeaderEndedByALoneCrIsNotJoinedEither) {
  Profile p = Profile::Parse("[GLOBALP]\r");
  p.Set("GLOBALP", "ActivSeen", "0");
  EXPECT_EQ(p.Get("GLOBALP", "ActivSeen"), "0");
  EXPECT_TRUE(p.HasSection("GLOBALP"));
}

}  // namespace
