// The driver's reading of settings.ini where it depends on the Windows profile rules: a
// repeated section counts from its first copy, and a lone CR ends a line.
#include <gtest/gtest.h>

#include "driver/core/display_sections.h"
#include "platform/profile.h"

namespace {

std::vector<driver::core::DisplaySection> Read(const std::string& text) {
  return driver::core::ReadDisplaySections(platform::Profile::Parse(text));
}

}  // namespace

TEST(DriverSettingsReading, ARepeatedSectionCountsFromItsFirstCopy) {
  const auto sections =
      Read("[VORLANCD0]\r\nfNum=1\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfComBaudRate=19200\r\n");
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].connectionValue, 4800) << "the default, as the first copy has no speed";
}

TEST(DriverSettingsReading, ALoneCrEndsALine) {
  struct Case {
    const char* name;
    const char* text;
    size_t displays;
    int32_t speed;
  } cases[] = {
      {"CrOnly", "[VORLANCD0]\rfNum=1\rfComBaudRate=9600\r[VORLANCD1]\rfNum=2\r", 2, 9600},
      {"CrInsideCrLf", "[VORLANCD0]\r\nfNum=1\rfComBaudRate=9600\r\n", 1, 9600},
  };
  for (const Case& c : cases) {
    const auto sections = Read(c.text);
    ASSERT_EQ(sections.size(), c.displays) << c.name;
    EXPECT_EQ(sections[0].number, "1") << c.name;
    EXPECT_EQ(sections[0].connectionValue, c.speed) << c.name;
  }
}
