#include "admin/core/firmware/image_reader.h"

#include <cstdint>
#include <vector>

#include "admin/core/firmware/text_file.h"
#include "admin/core/base64.h"
#include "admin/core/scramble.h"
#include "platform/file_read.h"
#include "platform/unicode_text.h"

namespace admin::firmware {
namespace {

constexpr std::string_view kEndOfFileLine = ":00000001FF";
constexpr std::string_view kSegmentZeroLine = ":020000020000FC";
constexpr std::string_view kSegmentHighLine = ":020000021000EC";
constexpr std::size_t kMinLineLength = 11;
constexpr std::size_t kMaxLineLength = 499;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is refused too
}

// The reading of one file: the image, the segment base and the first fault.
class RecordReader {
 public:
  explicit RecordReader(std::string& image) : image_(image) {}

  // False on a fault, with the message set.
  bool ReadLine(std::string_view line, std::string& message) {
    const std::size_t length = platform::unicode::Utf16Length(line);
    if (length < kMinLineLength || length > kMaxLineLength || line[0] != ':' || length % 2 == 0) {
      message = kMessageBadStructure;
      return false;
    }
    bytes_.clear();
    // Any byte outside the ASCII digits fails here, so counting in bytes from now on is safe.
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
      const int high = HexValue(line[i]);
      const int low = HexValue(line[i + 1]);
      if (high < 0 || low < 0) return Fail(kMessageDamaged, line, message);
      bytes_.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    if (line.size() % 2 == 0) return Fail(kMessageDamaged, line, message);  // a stray last byte
    unsigned sum = 0;
    for (const std::uint8_t b : bytes_) sum += b;
    if (sum % 256 != 0) return Fail(kMessageChecksum, line, message);

    const std::size_t count = bytes_[0];
    const std::size_t address = std::size_t{bytes_[1]} << 8 | bytes_[2];
    switch (bytes_[3]) {
      case 0: {
        // The count is not tied to the line's length by the checksum: more bytes than the
        // line carries is damage, never a read past the record.
        if (count > bytes_.size() - 5) return Fail(kMessageDamaged, line, message);
        const std::size_t offset = base_ + address;
        // The image ends at 128 KiB; data beyond it is an addressing fault, never a write past it.
        if (offset + count > kImageSize) return Fail(kMessageAddressing, line, message);
        for (std::size_t i = 0; i < count; ++i) image_[offset + i] = static_cast<char>(bytes_[4 + i]);
        return true;
      }
      case 2:
        if (line == kSegmentZeroLine) {
          base_ = 0;
          return true;
        }
        if (line == kSegmentHighLine) {
          base_ = 0x10000;
          return true;
        }
        return Fail(kMessageAddressing, line, message);
      default:
        return Fail(kMessageRecordStructure, line, message);
    }
  }

 private:
  static bool Fail(std::string_view prefix, std::string_view line, std::string& message) {
    message.assign(prefix);
    message.append(line);
    return false;
  }

  std::string& image_;
  std::size_t base_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

bool IsPlainHexName(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail == ".HEX";
}

ImageReadResult ReadImage(std::string_view path, std::string_view fileBytes, std::string_view fileKey) {
  ImageReadResult result;
  result.image.assign(kImageSize, '\xFF');
  std::string text = DecodeTextFile(fileBytes);
  if (!IsPlainHexName(path)) {
    // Base64 symbols are ASCII, and the code page maps no other character onto ASCII, so
    // decoding the UTF-8 text gives the same bytes as decoding its ANSI form.
    text = AnsiToUtf8(XorScramble(Base64Decode(text), fileKey));
  }
  const std::vector<std::string_view> lines = SplitLines(text);
  RecordReader reader(result.image);
  for (const std::string_view line : lines) {
    if (line == kEndOfFileLine) {
      result.outcome = ImageReadOutcome::Accepted;
      result.message = std::string(kMessageAccepted) + std::string(path);
      return result;
    }
    if (line.empty()) continue;
    if (!reader.ReadLine(line, result.message)) return result;
  }
  result.message = kMessageRecordStructure;
  if (!lines.empty()) result.message.append(lines.back());
  return result;
}

ImageReadResult ReadImageFile(const std::string& path, std::string_view fileKey) {
  std::string bytes;
  std::string error;
  if (platform::ReadRegularFile(path, kMaxFirmwareFileSize, bytes, error) == platform::FileReadStatus::Read)
    return ReadImage(path, bytes, fileKey);
  ImageReadResult result;
  result.outcome = ImageReadOutcome::Unreadable;
  result.message = std::move(error);
  return result;
}

}  // namespace admin::firmware
