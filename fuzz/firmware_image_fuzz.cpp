// The firmware file reader, both kinds. The first input byte picks the kind (odd: a
// ".hex" name, even: ".firmcd"); the rest is the file.
// For a plain file it also reads the same file after the maker's encoding and expects
// the same verdict and the same image, since the encoded kind is read "exactly like the
// plain kind" once decoded.
#include <string>
#include <string_view>

#include "admin/core/firmware/image_encoder.h"
#include "admin/core/firmware/image_reader.h"
#include "fuzz/fuzz_check.h"

namespace {

// Any 22 bytes will do; they need not be the key of real firmware files.
constexpr char kKey[] = "\x5a\x01\xff\x80\x7f\x00\x10\x42\x99\xc3\x3c\x11\xee\x22\xdd\x33\xcc\x44\xbb\x55\xaa\x66";
constexpr std::string_view kKeyView(kKey, admin::firmware::kFileKeySize);

void CheckResult(const admin::firmware::ImageReadResult& r, std::string_view path) {
  using admin::firmware::ImageReadOutcome;
  FUZZ_CHECK(r.image.size() == admin::firmware::kImageSize);
  FUZZ_CHECK(r.outcome != ImageReadOutcome::Unreadable);
  if (r.Accepted()) FUZZ_CHECK(r.message == std::string(admin::firmware::kMessageAccepted) + std::string(path));
  else FUZZ_CHECK(!r.message.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool plain = data[0] & 1;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view path = plain ? "/firmware/display.HEX" : "/firmware/display.firmcd";
  const auto result = admin::firmware::ReadImage(path, file, kKeyView);
  CheckResult(result, path);

  if (plain) {
    const std::string encoded = admin::firmware::EncodeFirmwareFile(file, kKeyView);
    const std::string_view encodedPath = "/firmware/display.firmcd";
    const auto again = admin::firmware::ReadImage(encodedPath, encoded, kKeyView);
    CheckResult(again, encodedPath);
    FUZZ_CHECK(again.outcome == result.outcome);
    FUZZ_CHECK(again.image == result.image);
  }
  return 0;
}
