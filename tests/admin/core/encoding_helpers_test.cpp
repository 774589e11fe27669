// Crc32Sum, Base64Encode / Base64Decode and XorScramble.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "admin/core/crc32.h"
#include "admin/core/base64.h"
#include "admin/core/scramble.h"

namespace admin {
namespace {

using namespace std::string_literals;

TEST(Crc32Sum, KnownValues) {
  EXPECT_EQ(Crc32Sum("abc"), 0xCADBBE40u);
  EXPECT_EQ(Crc32Sum(""), 0xFFFFFFFFu);
  // The standard CRC-32 check value of "123456789" is 0xCBF43926: the register is its
  // complement, and the length 9 is added.
  EXPECT_EQ(Crc32Sum("123456789"), (~0xCBF43926u) + 9u);
}

TEST(Crc32Sum, LengthArgumentCountsTheBytesAndIsAdded) {
  const std::string bytes = "abcdef";
  EXPECT_EQ(Crc32Sum(bytes.data(), 3), 0xCADBBE40u);
  // The same register with one more zero byte differs also by the added length.
  EXPECT_NE(Crc32Sum("abc\0"s), Crc32Sum("abc"));
}

// Four bytes after which the register holds `target`: after four steps the register
// depends only on the four table indexes, and each index shows in the top byte.
std::string BytesForcingRegister(std::uint32_t target) {
  std::uint32_t table[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i;
    for (int b = 0; b < 8; ++b) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    table[i] = r;
  }
  auto indexWithTop = [&](std::uint32_t top) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      if ((table[i] >> 24) == top) return i;
    }
    return 0u;
  };
  std::uint32_t indexes[4];
  std::uint32_t want = target;
  for (int step = 3; step >= 0; --step) {
    indexes[step] = indexWithTop(want >> 24);
    want = (want ^ table[indexes[step]]) << 8;
  }
  std::string bytes;
  std::uint32_t r = 0xFFFFFFFFu;
  for (const std::uint32_t index : indexes) {
    const std::uint32_t b = (r ^ index) & 0xFF;
    bytes += static_cast<char>(b);
    r = table[index] ^ (r >> 8);
  }
  return bytes;
}

TEST(Crc32Sum, ZeroBecomesOne) {
  // Register 0xFFFFFFFC plus the length 4 wraps to 0.
  const std::string bytes = BytesForcingRegister(0xFFFFFFFCu);
  EXPECT_EQ(Crc32Sum(bytes), 1u);
  // One register value further the sum is an ordinary 1, so 1 is not a marker of the wrap only.
  EXPECT_EQ(Crc32Sum(BytesForcingRegister(0xFFFFFFFDu)), 1u);
  EXPECT_EQ(Crc32Sum(BytesForcingRegister(0xFFFFFFFEu)), 2u);
}

TEST(Base64Encode, StandardAlphabetWithFill) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
      {"\xFB\xFF\xBF"s, "+/+/"},
      {"\0\0\0"s, "AAAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(c.bytes), c.text) << c.text;
}

TEST(Base64Decode, WellFormedAndLenientInput) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"YWJj", "abc"},
      {"YW\r\nJj", "abc"},           // a line break in the middle
      {" Y W J j \t", "abc"},        // blanks anywhere
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWI", ""},                   // an incomplete group is dropped
      {"YWJjZA", "abc"},             // the incomplete last group is dropped
      {"YQ==YWJj", "a"},             // a fill ends the decoding altogether
      {"YWI=YWJj", "ab"},
      {"YW=j", "a"},                 // fill in the third place ends it after one byte
      {"", ""},
      {"!!!!\xD0\x90\x80", ""},      // nothing of the alphabet
      {"+/+/", "\xFB\xFF\xBF"s},
      {"YW\xFFJj", "abc"},           // 8-bit bytes are skipped
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}

TEST(Base64Decode, FillInTheFirstPlacesNeitherFailsNorReadsOutside) {
  // Malformed groups: whatever comes out, the decoder keeps within its input and output.
  for (const std::string text : {"====", "=AAA", "A===", "==AA", "=", "==", "A=", "A=B=C", "AA=A"}) {
    const std::string bytes = Base64Decode(text);
    EXPECT_LE(bytes.size(), 3u) << text;
  }
}

TEST(Base64Decode, ClearsTheStreamFirst) {
  std::string stream = "old content";
  Base64Decode("YWJj", stream);
  EXPECT_EQ(stream, "abc");
  Base64Decode("", stream);
  EXPECT_EQ(stream, "");
}

TEST(Base64, RoundTripOfEveryLengthAndByte) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << i;
    bytes += static_cast<char>(i * 7 + 3);
  }
}

TEST(XorScramble, PositionTermsFollowTheRule) {
  // With a zero key byte only the position terms remain: 2n, n>>7 and n>>15 (low 8 bits).
  const std::string zeros(70000, '\0');
  const std::string out = XorScramble(zeros, std::string(1, '\0'));
  ASSERT_EQ(out.size(), zeros.size());
  for (std::size_t n : {1u, 2u, 127u, 128u, 129u, 255u, 256u, 32767u, 32768u, 65536u, 70000u}) {
    const unsigned expected = ((2 * n) ^ (n >> 7) ^ (n >> 15)) & 0xFF;
    EXPECT_EQ(static_cast<unsigned char>(out[n - 1]), expected) << n;
  }
}

TEST(XorScramble, KeyIsUsedCyclicallyFromItsFirstByte) {
  const std::string zeros(7, '\0');
  const std::string key = "\x10\x20\x40"s;
  const std::string plainPositions = XorScramble(zeros, std::string(1, '\0'));
  const std::string out = XorScramble(zeros, key);
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    EXPECT_EQ(out[i] ^ plainPositions[i], key[i % key.size()]) << i;
  }
}

TEST(XorScramble, OneByteKeyTakesPartEverywhere) {
  const std::string data = "firmware text";
  const std::string withA = XorScramble(data, "A");
  const std::string withB = XorScramble(data, "B");
  for (std::size_t i = 0; i < data.size(); ++i) EXPECT_EQ(withA[i] ^ withB[i], 'A' ^ 'B') << i;
}

TEST(XorScramble, IsItsOwnInverse) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 31);
  for (const std::string& key : {"k"s, "\x00\xFF"s, std::string(22, '\x5A'), "a longer key of 25 bytes!"s}) {
    const std::string once = XorScramble(data, key);
    EXPECT_NE(once, data);
    EXPECT_EQ(XorScramble(once, key), data);
  }
  EXPECT_EQ(XorScramble("", "key"), "");
}

}  // namespace
}  // namespace admin
