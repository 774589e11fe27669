#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using com::GUID;

constexpr GUID kSample = com::MakeGuid("{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}");

TEST(Guid, LaysOutItsFieldsAsComDoes) {
  static_assert(sizeof(GUID) == 16);
  static_assert(offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 && offsetof(GUID, Data4) == 8);
  EXPECT_EQ(kSample.Data1, 0x7C2A9E14u);
  EXPECT_EQ(kSample.Data2, 0x5B3D);
  EXPECT_EQ(kSample.Data3, 0x4F81);
  const uint8_t tail[8] = {0x9A, 0x06, 0xD3, 0xE5, 0xB1, 0xC4, 0x7F, 0x28};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kSample.Data4[i], tail[i]) << i;
}

TEST(Guid, ParsesWhatItPrintsInEitherCase) {
  EXPECT_EQ(com::GuidToString(kSample), "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}");
  auto lower = com::ParseGuid(std::string_view("{7c2a9e14-5b3d-4f81-9a06-d3e5b1c47f28}"));
  ASSERT_TRUE(lower);
  EXPECT_TRUE(*lower == kSample);
  auto wide = com::ParseGuid(std::u16string_view(u"{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}"));
  ASSERT_TRUE(wide);
  EXPECT_TRUE(*wide == kSample);
}

TEST(Guid, RefusesEveryIllFormedText) {
  const char* cases[] = {
      "",
      "7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28",      // no braces
      "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F2}",     // one digit short
      "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F288}",   // one digit more
      "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F2G}",    // not hexadecimal
      "{7C2A9E14+5B3D-4F81-9A06-D3E5B1C47F28}",    // wrong separator
      "{7C2A9E145B3D-4F81-9A06-D3E5B1C47F28-}",    // dash misplaced
      "(7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28)",
      "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28} ",
  };
  for (const char* text : cases) EXPECT_FALSE(com::ParseGuid(std::string_view(text))) << text;
  // A wide character that narrows to a digit must not pass.
  std::u16string wide = u"{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}";
  wide[1] = static_cast<char16_t>(0x0137);  // low byte '7'
  EXPECT_FALSE(com::ParseGuid(std::u16string_view(wide)));
}

}  // namespace
