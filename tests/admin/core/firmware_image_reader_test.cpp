// The firmware image reader: Intel HEX records into the 128 KiB image, the encoded kind,
// text-file reading, and the message of the first fault.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "admin/core/firmware/image_encoder.h"
#include "admin/core/firmware/image_reader.h"
#include "admin/core/base64.h"
#include "admin/core/scramble.h"
#include "tests/support/intel_hex.h"
#include "tests/support/temp_dir.h"

namespace admin::firmware {
namespace {

using namespace std::string_literals;

const std::string kKey = "\x9C\x01\xFE\x22\x00\x7F\x80\x31\x42\x53\x64\x75\x86\x97\xA8\xB9\xCA\xDB\xEC\xFD\x0E\x1F"s;
constexpr char kEof[] = ":00000001FF";

using testing_support::HexDataRecord;
using testing_support::HexRecord;

std::string Lines(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + eol;
  return text;
}

ImageReadResult ReadHex(const std::string& text) { return ReadImage("/fw/image.hex", text, kKey); }

std::string Untouched() { return std::string(kImageSize, '\xFF'); }

TEST(FirmwareImageReader, AcceptedFilesFillTheImage) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::pair<std::size_t, std::string>> bytesAt;
  } cases[] = {
      {"only the end-of-file line", {kEof}, {}},
      {"four bytes from 0", {":0400000001020304F2", kEof}, {{0, "\x01\x02\x03\x04"}}},
      {"upper segment", {":020000021000EC", ":01000000AA55", kEof}, {{0x10000, "\xAA"}}},
      {"last byte of the lower half", {":01FFFF0011F0", kEof}, {{0xFFFF, "\x11"}}},
      {"last byte of the image", {":020000021000EC", ":01FFFF0011F0", kEof}, {{0x1FFFF, "\x11"}}},
      {"segment back to 0", {":020000021000EC", ":020000020000FC", ":01000000AA55", kEof}, {{0, "\xAA"}}},
      // The address does not wrap at 0xFFFF: the record runs on into the next 64 KiB.
      {"across 0xFFFF", {HexDataRecord(0xFFFE, "\x01\x02\x03\x04"), kEof}, {{0xFFFE, "\x01\x02\x03\x04"}}},
      {"ends at the end of the image",
       {":020000021000EC", HexDataRecord(0xFFFC, "\x05\x06\x07\x08"), kEof},
       {{0x1FFFC, "\x05\x06\x07\x08"}}},
      {"count 0 stores nothing", {HexRecord(0, 0x1234, 0, ""), kEof}, {}},
      // The count decides; bytes beyond it on the line are covered by the checksum only.
      {"more data than the count", {HexRecord(1, 0x10, 0, "\x55\x66"), kEof}, {{0x10, "\x55\xFF"}}},
      {"later record overwrites", {HexDataRecord(0, "\x01\x02"), HexDataRecord(1, "\x09"), kEof}, {{0, "\x01\x09"}}},
      {"empty lines anywhere", {"", "", HexDataRecord(0x20, "\x42"), "", "", HexDataRecord(0x21, "\x43"), "", kEof},
       {{0x20, "\x42\x43"}}},
      {"anything after the end is not read", {HexDataRecord(0, "\x01"), kEof, "garbage", ":0100000000FF", ":01"},
       {{0, "\x01"}}},
  };
  for (const auto& c : cases) {
    const ImageReadResult result = ReadHex(Lines(c.lines));
    ASSERT_TRUE(result.Accepted()) << c.what << ": " << result.message;
    EXPECT_EQ(result.message, "Файл успешно загружен: /fw/image.hex") << c.what;
    ASSERT_EQ(result.image.size(), kImageSize) << c.what;
    std::string expected = Untouched();
    for (const auto& [offset, bytes] : c.bytesAt) expected.replace(offset, bytes.size(), bytes);
    EXPECT_TRUE(result.image == expected) << c.what;
  }
}

TEST(FirmwareImageReader, LongestRecordIsAccepted) {
  std::string data;
  for (int i = 0; i < 244; ++i) data += static_cast<char>(i);
  const std::string line = HexDataRecord(0x100, data);
  ASSERT_EQ(line.size(), 499u);
  const ImageReadResult result = ReadHex(Lines({line, kEof}));
  ASSERT_TRUE(result.Accepted()) << result.message;
  EXPECT_EQ(result.image.substr(0x100, 244), data);
}

TEST(FirmwareImageReader, FaultsAndTheirMessages) {
  const std::string badStructure = "Ошибка в структуре файла прошивки.";
  const std::string tooLong = HexDataRecord(0, std::string(245, '\x01'));  // 501 characters
  ASSERT_EQ(tooLong.size(), 501u);
  const std::string countBeyondLine = HexRecord(4, 0, 0, "\x01\x02");     // count 4, two bytes on the line
  const std::string countTakesChecksum = HexRecord(3, 0, 0, "\x01\x02");  // the checksum would be the 3rd byte
  const std::string beyondImage = HexDataRecord(0xFFFE, "\x01\x02\x03");  // 0x1FFFE..0x20000 after the segment
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {"other segment", {":020000020800F4", kEof}, "Файл поврежден. Ошибка адресации памяти: :020000020800F4"},
      {"linear address record", {":020000040001F9", kEof}, "Ошибка структуры файла: :020000040001F9"},
      {"start segment record", {":0400000300003800C1", kEof}, "Ошибка структуры файла: :0400000300003800C1"},
      {"end-of-file record in another form", {":00000101FE", kEof}, "Ошибка структуры файла: :00000101FE"},
      {"lower-case end line", {":00000001ff"}, "Файл поврежден. :00000001ff"},
      {"lower-case digits", {":0400000001020304f2", kEof}, "Файл поврежден. :0400000001020304f2"},
      {"not a digit", {":04000000010203G4F2", kEof}, "Файл поврежден. :04000000010203G4F2"},
      {"checksum", {":0400000001020304F3", kEof},
       "Файл поврежден. Ошибка подчсета контрольной суммы: :0400000001020304F3"},
      {"trailing blank", {":0400000001020304F2 ", kEof}, badStructure},
      {"leading blank", {" :0400000001020304F2", kEof}, badStructure},
      {"ten characters", {":00000000F", kEof}, badStructure},
      {"501 characters", {tooLong, kEof}, badStructure},
      {"no colon", {"00000001FFA", kEof}, badStructure},
      {"even length", {":0400000001020304F20", kEof}, badStructure},
      {"count beyond the line", {countBeyondLine, kEof}, "Файл поврежден. " + countBeyondLine},
      {"count reaching the checksum", {countTakesChecksum, kEof}, "Файл поврежден. " + countTakesChecksum},
      {"data beyond the image", {":020000021000EC", beyondImage, kEof},
       "Файл поврежден. Ошибка адресации памяти: " + beyondImage},
      {"no end-of-file record", {":0400000001020304F2", ""}, "Ошибка структуры файла: "},
      {"no end-of-file record, last line", {"", ":0400000001020304F2"}, "Ошибка структуры файла: :0400000001020304F2"},
      {"empty file", {}, "Ошибка структуры файла: "},
  };
  for (const auto& c : cases) {
    const ImageReadResult result = ReadHex(Lines(c.lines));
    EXPECT_EQ(result.outcome, ImageReadOutcome::Refused) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
  }
}

TEST(FirmwareImageReader, FirstFaultStopsTheReading) {
  const ImageReadResult result =
      ReadHex(Lines({HexDataRecord(0, "\x11\x22"), ":020000040001F9", HexDataRecord(2, "\x33"), "garbage", kEof}));
  EXPECT_EQ(result.message, "Ошибка структуры файла: :020000040001F9");
  // The image keeps what came before the fault and nothing after it.
  EXPECT_EQ(result.image.substr(0, 3), "\x11\x22\xFF");
}

TEST(FirmwareImageReader, RecordBeyondTheImageWritesNothing) {
  const ImageReadResult result = ReadHex(Lines({":020000021000EC", HexDataRecord(0xFFF0, std::string(32, '\x01')), kEof}));
  EXPECT_EQ(result.outcome, ImageReadOutcome::Refused);
  EXPECT_TRUE(result.image == Untouched());
}

TEST(FirmwareImageReader, LineBreaksOfEveryKind) {
  const std::vector<std::string> lines = {HexDataRecord(0, "\x01"), HexDataRecord(1, "\x02"), kEof};
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    const ImageReadResult result = ReadHex(Lines(lines, eol));
    ASSERT_TRUE(result.Accepted()) << result.message;
    EXPECT_EQ(result.image.substr(0, 2), "\x01\x02");
  }
  // Mixed, and a file whose last line has no break.
  const std::string mixed = HexDataRecord(0, "\x01") + "\r" + HexDataRecord(1, "\x02") + "\n\r\n" + kEof;
  EXPECT_TRUE(ReadHex(mixed).Accepted());
  // A break at the very end does not add an empty last line, a second one does.
  EXPECT_EQ(ReadHex(HexDataRecord(0, "\x01") + "\n").message, "Ошибка структуры файла: " + HexDataRecord(0, "\x01"));
  EXPECT_EQ(ReadHex(HexDataRecord(0, "\x01") + "\n\n").message, "Ошибка структуры файла: ");
}

TEST(FirmwareImageReader, ByteOrderMarksAndTheCodePage) {
  const std::string plain = Lines({HexDataRecord(0, "\x7E"), kEof});
  std::string utf16le = "\xFF\xFE"s, utf16be = "\xFE\xFF"s;
  for (const char c : plain) {
    utf16le += c, utf16le += '\0';
    utf16be += '\0', utf16be += c;
  }
  for (const std::string& file : {plain, "\xEF\xBB\xBF"s + plain, utf16le, utf16be}) {
    const ImageReadResult result = ReadHex(file);
    ASSERT_TRUE(result.Accepted()) << result.message;
    EXPECT_EQ(result.image[0], '\x7E');
  }
  // Without a mark the bytes are windows-1251; the message carries the line as UTF-8.
  EXPECT_EQ(ReadHex(":0000000000\xC6\r\n").message, "Ошибка в структуре файла прошивки.");  // 12 characters
  EXPECT_EQ(ReadHex(":00000000\xC6\x30\r\n").message, "Файл поврежден. :00000000Ж0");
  // Characters count, not bytes: 11 characters in 12 UTF-8 bytes is an odd length.
  EXPECT_EQ(ReadHex("\xEF\xBB\xBF:00000000Ж0\r\n").message, "Файл поврежден. :00000000Ж0");
  EXPECT_EQ(ReadHex("\xFF\xFE:\0" "0\0" "0\0" "0\0" "0\0" "0\0" "0\0" "0\0" "0\0" "\x16\x04" "0\0"s).message,
            "Файл поврежден. :00000000Ж0");
}

TEST(FirmwareImageReader, KindFollowsTheName) {
  const struct {
    const char* path;
    bool plain;
  } cases[] = {
      {"a.hex", true},         {"a.Hex", true},     {"/dir.x/A.HEX", true}, {".hex", true},
      {"a.firmcd", false},     {"a.hex.bak", false}, {"ahex", false},       {"a.hx", false},
      {"hex", false},          {"", false},         {"a.hex ", false},      {"a.HEХ", false},  // Cyrillic Х
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainHexName(c.path), c.plain) << c.path;

  // The same HEX text under a name of the encoded kind is decoded and refused.
  const std::string text = Lines({":0400000001020304F2", kEof});
  EXPECT_TRUE(ReadImage("x.HEX", text, kKey).Accepted());
  EXPECT_FALSE(ReadImage("x.firmcd", text, kKey).Accepted());
  EXPECT_FALSE(ReadImage("x.txt", text, kKey).Accepted());
}

TEST(FirmwareImageReader, EncodedKindReadsLikeThePlainKind) {
  std::vector<std::string> lines = {":020000021000EC"};
  for (unsigned a = 0; a < 0x400; a += 16) lines.push_back(HexDataRecord(a, std::string(16, static_cast<char>(a >> 4))));
  lines.push_back(kEof);
  const std::string hex = Lines(lines);
  const ImageReadResult plain = ReadImage("f.hex", hex, kKey);
  ASSERT_TRUE(plain.Accepted()) << plain.message;

  const std::string oneLine = Base64Encode(XorScramble(hex, kKey));
  std::string brokenUp;
  for (std::size_t i = 0; i < oneLine.size(); i += 60) brokenUp += oneLine.substr(i, 60) + "\n";
  for (const std::string& encoded : {oneLine, brokenUp, EncodeFirmwareFile(hex, kKey), "\xEF\xBB\xBF"s + oneLine}) {
    const ImageReadResult result = ReadImage("/fw/f.firmcd", encoded, kKey);
    ASSERT_TRUE(result.Accepted()) << result.message;
    EXPECT_EQ(result.message, "Файл успешно загружен: /fw/f.firmcd");
    EXPECT_TRUE(result.image == plain.image);
  }

  // A fill group ends the decoding: what follows it is not read.
  const ImageReadResult cut = ReadImage("f.firmcd", Base64Encode(XorScramble(hex.substr(0, 20), kKey)) + oneLine, kKey);
  EXPECT_FALSE(cut.Accepted());
}

TEST(FirmwareImageReader, EncodedKindWithAnotherKeyIsRefusedByItsFirstFaultyLine) {
  const std::string hex = Lines({":0400000001020304F2", kEof});
  std::string otherKey = kKey;
  otherKey[0] ^= 1;
  const ImageReadResult result = ReadImage("f.firmcd", EncodeFirmwareFile(hex, otherKey), kKey);
  EXPECT_EQ(result.outcome, ImageReadOutcome::Refused);
  // Only the first byte differs, and it is the colon: the line no longer begins with one.
  EXPECT_EQ(result.message, "Ошибка в структуре файла прошивки.");

  EXPECT_EQ(ReadImage("f.firmcd", "not base64 at all!", kKey).outcome, ImageReadOutcome::Refused);
  EXPECT_EQ(ReadImage("f.firmcd", "", kKey).message, "Ошибка структуры файла: ");
}

TEST(FirmwareImageReader, EncodedTextIsInTheCodePage) {
  // The decoded bytes are windows-1251 text: a faulty line shows in the message as UTF-8.
  const std::string hex = ":00000000\xC6" "0\r\n"s;
  const ImageReadResult result = ReadImage("f.firmcd", Base64Encode(XorScramble(hex, kKey)), kKey);
  EXPECT_EQ(result.message, "Файл поврежден. :00000000Ж0");
}

TEST(FirmwareImageReader, RecordsOfAnyCountAndAddressStayInsideTheImage) {
  // Records with correct checksums but arbitrary counts (also beyond the data on the line),
  // addresses and types, in both segments; the sanitizer build catches any stray access.
  std::mt19937 random(7);
  int accepted = 0;
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> lines;
    for (int k = 0; k < 4; ++k) {
      if (random() % 3 == 0) lines.push_back(random() % 2 ? ":020000021000EC" : ":020000020000FC");
      std::string data(random() % 40, '\0');
      for (char& c : data) c = static_cast<char>(random());
      const unsigned type = random() % 8 < 6 ? 0 : random() % 6;
      const unsigned count = random() % 2 ? static_cast<unsigned>(data.size()) : random() % 256;
      const unsigned address = random() % 2 ? 0xFFFF - random() % 64 : random() % 0x10000;
      lines.push_back(HexRecord(count, address, type, data));
    }
    lines.push_back(kEof);
    const std::string text = Lines(lines);
    for (const bool encoded : {false, true}) {
      const ImageReadResult result =
          ReadImage(encoded ? "f.firmcd" : "f.hex", encoded ? EncodeFirmwareFile(text, kKey) : text, kKey);
      ASSERT_EQ(result.image.size(), kImageSize);
      ASSERT_FALSE(result.message.empty());
      accepted += result.Accepted();
    }
  }
  EXPECT_GT(accepted, 0);
}

TEST(FirmwareImageReader, ReadsFromDisk) {
  testing_support::TempDir dir;
  const std::string path = dir.File("image.hex");
  testing_support::WriteFile(path, Lines({":0400000001020304F2", kEof}));
  const ImageReadResult result = ReadImageFile(path, kKey);
  ASSERT_TRUE(result.Accepted()) << result.message;
  EXPECT_EQ(result.message, "Файл успешно загружен: " + path);

  const ImageReadResult missing = ReadImageFile(dir.File("missing.hex"), kKey);
  EXPECT_EQ(missing.outcome, ImageReadOutcome::Unreadable);
  EXPECT_FALSE(missing.message.empty());
  const ImageReadResult directory = ReadImageFile(dir.Path(), kKey);
  EXPECT_EQ(directory.outcome, ImageReadOutcome::Unreadable);
}

}  // namespace
}  // namespace admin::firmware
