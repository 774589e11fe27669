// Our reader of compiled message catalogues, the one displayctl.exe uses: it agrees with GNU
// gettext on every message of displayctl's Russian catalogue, reads either byte order, and
// refuses a file whose tables or strings reach past its end.
#include "platform/mo_catalogue.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/message_catalog.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::messages::MoCatalogue;

// A .mo file as msgfmt lays it out: header, the two tables, then the strings.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& messages, bool bigEndian = false) {
  std::string file;
  const auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
  };
  const uint32_t count = static_cast<uint32_t>(messages.size());
  const uint32_t originals = 28, translations = originals + 8 * count;
  uint32_t at = translations + 8 * count;
  word(0x950412de);
  word(0);
  word(count);
  word(originals);
  word(translations);
  word(0);  // no hash table
  word(0);
  std::string strings;
  for (int table = 0; table < 2; ++table) {
    for (const auto& m : messages) {
      const std::string& text = table == 0 ? m.first : m.second;
      word(static_cast<uint32_t>(text.size()));
      word(at);
      strings += text + '\0';
      at += static_cast<uint32_t>(text.size() + 1);
    }
  }
  return file + strings;
}

const std::vector<std::pair<std::string, std::string>> kMessages = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"usage:", "вызов:"},
    {std::string("one file\0%s files", sizeof "one file\0%s files" - 1),
     std::string("один файл\0%s файла", sizeof "один файл\0%s файла" - 1)},
    {"untranslated", ""},
};

TEST(MoCatalogue, FindsEachTranslationInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    const auto catalogue = MoCatalogue::Parse(MoFile(kMessages, bigEndian));
    ASSERT_TRUE(catalogue) << bigEndian;
    EXPECT_STREQ(catalogue->Find("usage:"), "вызов:");
    EXPECT_STREQ(catalogue->Find("one file"), "один файл") << "a plural message by its singular";
    EXPECT_EQ(catalogue->Find("untranslated"), nullptr) << "an empty translation is none";
    EXPECT_EQ(catalogue->Find(""), nullptr) << "the header is no message";
    EXPECT_EQ(catalogue->Find("usage"), nullptr);
    EXPECT_EQ(catalogue->Entries().size(), 3u);
  }
}

TEST(MoCatalogue, RefusesWhatIsNoWholeCatalogue) {
  const std::string good = MoFile(kMessages);
  const auto put = [](std::string file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
    return file;
  };
  std::string unterminated = good;
  unterminated.back() = 'x';  // the last string loses its closing zero
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"cut in the header", good.substr(0, 12)},
      {"another magic number", put(good, 0, 0x12345678)},
      {"a newer major revision", put(good, 4, 0x00020000)},
      {"more messages than the file holds", put(good, 8, 0x40000000)},
      {"the table of originals past the end", put(good, 12, static_cast<uint32_t>(good.size()))},
      {"the translations' table past the end", put(good, 16, 0xFFFFFFF0)},
      {"a string past the end", put(good, 28 + 8 + 4, static_cast<uint32_t>(good.size()))},
      {"a length past the end", put(good, 28 + 8, 0xFFFFFFFF)},
      {"a string without its zero", unterminated},
  };
  for (const auto& c : cases) EXPECT_FALSE(MoCatalogue::Parse(c.file)) << c.what;
  EXPECT_TRUE(MoCatalogue::Parse(good));
}

// The catalogue the build compiles from po/ru.po, read by our reader and by gettext (the
// message layer on Linux): the same translation for every message.
TEST(MoCatalogue, AgreesWithGettextOnDisplayctlsCatalogue) {
  const std::string locale = testing_support::BinDir() + "/locale";
  const auto catalogue = MoCatalogue::Parse(testing_support::ReadFile(locale + "/ru/LC_MESSAGES/displayctl.mo"));
  ASSERT_TRUE(catalogue);
  ASSERT_GT(catalogue->Entries().size(), 100u);
  setenv("LANGUAGE", "ru", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  platform::messages::OpenCatalogue("displayctl", locale);
  for (const auto& [original, translation] : catalogue->Entries()) {
    const std::string english(original);
    EXPECT_STREQ(platform::messages::Translate("displayctl", english.c_str()), translation) << english;
    EXPECT_STREQ(catalogue->Find(original), translation) << english;
  }
}

}  // namespace
