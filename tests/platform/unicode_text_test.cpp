// UTF-8 <-> UTF-16 without the code page: well-formed text round-trips, malformed input
// becomes U+FFFD and is never read past its end.
#include <gtest/gtest.h>

#include <string>

#include "platform/unicode_text.h"

namespace platform::unicode {
namespace {

using namespace std::string_literals;

TEST(UnicodeText, WellFormedTextRoundTrips) {
  const std::string samples[] = {"", "ASCII", "Пароль", "€", "\xF0\x9F\x94\x91 key", "\0in\0side"s};
  for (const auto& text : samples) {
    EXPECT_TRUE(IsValidUtf8(text)) << text;
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << text;
    EXPECT_EQ(SanitizeUtf8(text), text) << text;
  }
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x94\x91"), u"\U0001F511");
  EXPECT_EQ(Utf16Length("Ж\xF0\x9F\x94\x91" "a"), 4u);  // one, two (a surrogate pair) and one unit
}

TEST(UnicodeText, MalformedUtf8BecomesReplacementCharacters) {
  const struct {
    const char* what;
    std::string bytes;
    std::string sanitized;
  } cases[] = {
      {"lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"truncated at the end", "a\xD0", "a\xEF\xBF\xBD"},
      {"truncated in the middle", "\xE2\x82z", "\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"windows-1251 byte", "\xC6", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.what;
    EXPECT_EQ(SanitizeUtf8(c.bytes), c.sanitized) << c.what;
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.bytes)), c.sanitized) << c.what;
  }
}

TEST(UnicodeText, LoneSurrogatesInUtf16BecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00z"), "\xEF\xBF\xBDz");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800\xD800\xDC00"), "\xEF\xBF\xBD\xF0\x90\x80\x80");
}

}  // namespace
}  // namespace platform::unicode
